// The first-run wizard once on real Qt dialogs, and the screenshots of every dialog.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <map>

#include "app/configure_work_group_dialog.h"
#include "app/database_set_dialog.h"
#include "app/preferences_dialog.h"
#include "app/setup_dialog.h"
#include "app/setup_wizard.h"
#include "app/transfer_drive_dialog.h"
#include "disks/disk_prompt.h"
#include "qt/dialog_builder.h"
#include "settings/settings.h"
#include "support/test_computer.h"

namespace px {
namespace {

// Looks up a control by the object name ControlObjectName gives its id, searching only the
// dialog's direct children. It returns null when there is no such child of type W.
template <typename W>
W* Control(QDialog& d, int id) {
  return d.findChild<W*>(ControlObjectName(id), Qt::FindDirectChildrenOnly);
}

// Clicks 6 pixels in from the button's left edge, halfway down. A missing button fails the test
// through the ASSERT, which returns only from this helper, not from the test.
void Click(QDialog& d, int id) {
  auto* button = Control<QAbstractButton>(d, id);
  ASSERT_NE(nullptr, button) << id;
  QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

// Drive A is bound with 'R' and C with 'F'. The message boxes are answered through the desktop's
// expectations and every dialog through the layer's onShown.
TEST(QtWizard, AFirstStartOnRealDialogs) {
  TestComputer pc;
  const std::string stick = pc.BindDrive('A', 'R');
  pc.BindDrive('C', 'F');
  WriteTestFile(pc.Path("drives/C/notes.txt"), "notes");
  pc.ctx.settingsLoadResult = LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                           &pc.ctx.settings, &pc.ctx.driveTable);
  // A load result of 0 before the run is what the test starts from. After the wizard, the same
  // load must return 1.
  ASSERT_EQ(0, pc.ctx.settingsLoadResult);
  pc.desktop.ExpectContaining("Thanks for trying Paxtrel!", Answer::Ok);
  pc.desktop.ExpectContaining("In the next step", Answer::Ok);
  pc.desktop.ExpectContaining("Please insert the \"Paxtrel Transfer Disk # 1\"", Answer::Ok);
  pc.desktop.ExpectContaining("The new font size will take effect next time you run Paxtrel",
                              Answer::Ok);
  pc.desktop.ExpectContaining("will now search the Source Drive(s)", Answer::Ok);
  pc.desktop.ExpectContaining("The setup process is complete.", Answer::Ok);

  // The layer has no parent widget, and onShown receives each dialog it shows.
  QtDialogLayer layer(nullptr, {});
  std::vector<std::string> seen;
  // The work is posted on a zero-delay timer so that it runs from the event loop once the dialog
  // is up, not inside onShown. With the dialog as the timer's context, the call is dropped if the
  // dialog is destroyed first.
  layer.onShown = [&](QDialog& shown) {
    QDialog* d = &shown;
    QTimer::singleShot(0, d, [&, d] {
      seen.push_back(d->windowTitle().toStdString());
      if (d->windowTitle() == "Work Group Configuration") {
        auto* size = Control<QComboBox>(*d, kWorkGroupSizeList);
        // Focus goes to the combo box first so that the typed key reaches it.
        size->setFocus();
        EXPECT_EQ("32", size->currentText().toStdString());
        QTest::keyClick(size, Qt::Key_2);  // a typed number selects that size, not 20
        EXPECT_EQ("2", size->currentText().toStdString());
      } else if (d->windowTitle() == "Preferences") {
        // Choosing the extra-large font is checked after the run as fontDivisor 20 in the reloaded
        // settings.
        Click(*d, kFontExtraLarge);
      } else if (d->windowTitle() == "SEND Setup") {
        Click(*d, kSendReviewList);  // off
      }
      // Each dialog is closed with OK after its changes, so the wizard takes every step as
      // accepted.
      Click(*d, kIdOk);
    });
  };
  EXPECT_EQ(WizardResult::kDone, RunSetupWizard(pc.ctx, layer));
  // The titles must come in exactly this order, one per shown dialog.
  EXPECT_EQ((std::vector<std::string>{"Select Transfer Drive", "Work Group Configuration",
                                      "Preferences", "SEND Setup", "RECEIVE Setup"}),
            seen);
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ(20, pc.ctx.settings.fontDivisor);
  EXPECT_FALSE(IsSet(pc.ctx.settings.sendReviewList));
  EXPECT_EQ(1, pc.ctx.settings.computerId);
  const std::string names = ReadTestFile(stick + "/DATA/px_names.dat");
  // The first line of the names file is skipped. The next six characters must be "1\r\n0\r\n".
  EXPECT_EQ("1\r\n0\r\n", names.substr(names.find('\n') + 1, 6)) << "two computers";
  EXPECT_TRUE(TestFileExists(pc.ctx.programFolder + "/PX_DATABASE.dat"));
}

// PAXTREL_SCREENSHOTS=<folder>: every dialog as its procedure opens it on a small computer, at
// the default font and at a large one, saved as <folder>/dialog_<number>[_large].png.
TEST(QtDialogScreenshots, EveryDialogAsItOpens) {
  const char* folder = std::getenv("PAXTREL_SCREENSHOTS");
  // Without the variable the test is skipped, so ordinary runs write no pictures.
  if (folder == nullptr) GTEST_SKIP() << "PAXTREL_SCREENSHOTS is not set";
  QDir().mkpath(folder);
  TestComputer pc;
  pc.BindDrive('A', 'R');
  pc.BindDriveTo('B', 'R', "removable");
  pc.BindDrive('C', 'F');
  pc.BindDrive('D', 'C');
  pc.BindDrive('E', 'F');
  pc.ctx.settingsLoadResult = LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                           &pc.ctx.settings, &pc.ctx.driveTable);
  // The settings are saved as computer 2 before any dialog opens, and the save must return 1.
  pc.ctx.settings.computerId = 2;
  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  WriteDiskMarker(*pc.ctx.files, pc.ctx.ui, pc.ctx.settings.transferDrive, 1);
  WriteTestFile(pc.ctx.programFolder + "/PX_DATABASE.dat",
                " 3/07/2003  9:05 PM\r\n 3/06/2003 12:00 PM\r\n                   \r\n");
  WriteTestFile(pc.ctx.programFolder + "/px_names.dat", "2 DESKTOP\r\n2 LAPTOP\r\n1\r\n");
  const QFont normal = QApplication::font();
  // Two passes are made: first the default font, then 1.6 times its point size, so 10 pt becomes
  // 16 pt. The application font is set before that pass's dialogs are built.
  for (bool large : {false, true}) {
    QFont font = normal;
    if (large) font.setPointSizeF(normal.pointSizeF() * 1.6);
    QApplication::setFont(font);
    // A fresh layer is made on each pass, and its onShown reads that pass's `large` by reference.
    QtDialogLayer layer(nullptr, {});
    layer.onShown = [&](QDialog& shown) {
      QDialog* d = &shown;
      QTimer::singleShot(50, d, [&, d] {
        // The file name comes from the dialog's templateId property. For example, number 7 in the
        // large pass is saved as dialog_7_large.png.
        const int number = d->property("templateId").toInt();
        const QString name =
            QStringLiteral("%1/dialog_%2%3.png").arg(folder).arg(number).arg(large ? "_large" : "");
        d->grab().save(name);
        // The SEND dialog selects its second row (index 1) and presses Modify before it is closed.
        if (number == kSendSetupDialog) {
          // The line editor over its dialog.
          Control<QListWidget>(*d, kSendList)->setCurrentRow(1);
          Click(*d, kSendModify);
        }
        // Only the database-set and work-group dialogs are closed with OK; every other dialog is
        // cancelled.
        Click(*d, number == kDatabaseSetDialog || number == kWorkGroupDialog ? kIdOk : kIdCancel);
      });
    };
    ShowTransferDriveDialog(pc.ctx, layer);
    ConfigureWorkGroup(pc.ctx, layer);
    ShowPreferences(pc.ctx, layer);
    ShowSendSetup(pc.ctx, layer);
    ShowReceiveSetup(pc.ctx, layer);
    SelectDatabaseSet(pc.ctx, layer);
  }
  // The original font is restored so that later tests start from the default.
  QApplication::setFont(normal);
}

}  // namespace
}  // namespace px
