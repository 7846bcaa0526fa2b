// Send Files and Receive Files in the desktop program, clicked as a user would: the Send
// picture, the review of the list with the mouse and its popup menu, the arrow of the status
// line, the disk prompt; then a Receive from the menu on a second computer that shares the
// Transfer Disk. Also the "/s" switch and the commands that open dialogs.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include "app/context.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "gui_support.h"
#include "qt/dialog_builder.h"
#include "resources/dialogs.h"

namespace px {
namespace {

QPoint Row(GuiComputer& gui, int row) {
  const int line = gui.window->state().display.lineHeight;
  return {5, (row - 1) * line + line / 2};
}

// A right click on `row` opens menu 102; `item` is chosen from it.
void ChooseFromPopup(GuiComputer& gui, int row, const QString& item) {
  bool chosen = false;
  QTimer::singleShot(100, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      if (a->text() == item) menu->setActiveAction(a);
    }
    chosen = menu->activeAction() != nullptr;
    QTest::keyClick(menu, Qt::Key_Return);
  });
  gui.Click(gui.window->dataPane(), Row(gui, row), Qt::RightButton);
  EXPECT_TRUE(chosen) << item.toStdString();
}

std::vector<std::string> DataFiles(const std::string& disk) {
  std::vector<std::string> names;
  if (DIR* dir = opendir((disk + "/DATA").c_str())) {
    while (dirent* d = readdir(dir)) {
      const std::string name = d->d_name;
      if (name.size() == 7 && name.find_first_not_of("0123456789") == std::string::npos)
        names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

TEST(SendReceiveGui, ReviewedSendFromThePictureReceivedFromTheMenu) {
  TempDir set;
  const std::string disk = set.path() + "/disk1";  // a blank stick
  ASSERT_EQ(0, mkdir(disk.c_str(), 0755));

  GuiComputer a({}, "pc-a");
  const std::string source = a.JoinWorkGroup(1, disk);
  for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"})
    WriteTestFile(source + "/Docs/" + name, std::string("bytes of ") + name);
  a.Show();
  Context& ctx = a.computer.ctx;
  MainWindowState& w = a.window->state();

  a.Click(a.window->dataPane(), {250, 50});  // the Send picture
  ASSERT_EQ(w.view.listShown, 'd');
  ASSERT_EQ(w.view.activity, 's');
  ASSERT_EQ(ctx.actionItems.RowCount(), 6u);  // C:\Docs, then a.txt to e.txt
  EXPECT_TRUE(a.window->scrollBar()->isVisible());

  // a.txt: unmarked for this Send only.
  a.Click(a.window->dataPane(), Row(a, 2));
  ChooseFromPopup(a, 2, "Exclude Now");
  // c.txt to d.txt by Shift-click: unmarked, and kept from every later Send by a rule.
  a.Click(a.window->dataPane(), Row(a, 4));
  a.Click(a.window->dataPane(), Row(a, 5), Qt::LeftButton, Qt::ShiftModifier);
  ChooseFromPopup(a, 5, "Exclude Always");
  EXPECT_EQ(ReadTestFile(ctx.programFolder + "/TXexcl.dat"),
            "C:\\Docs\\c.txt\r\nC:\\Docs\\d.txt\r\n");
  std::string marks;
  for (size_t r = 1; r <= 6; ++r) marks += ctx.actionItems.rows[r].sendMark;
  EXPECT_EQ(marks, "+ +  +");

  // The arrow sends the list: the blank stick is asked for and becomes disk 1.
  // The list and its scroll bar leave the screen as the copying begins.
  bool barDuringCopy = true;
  QTimer::singleShot(0, [&] { barDuringCopy = a.window->scrollBar()->isVisible(); });
  DialogAnswerer answers;
  answers.Expect("Please insert the \"Paxtrel Transfer Disk # 1\"", "OK");
  const int line = w.display.lineHeight;
  a.Click(a.window->statusPane(), {kArrowX + 4, line / 2});
  EXPECT_TRUE(answers.Done());
  EXPECT_FALSE(barDuringCopy);
  EXPECT_EQ(w.view.activity, ' ');
  EXPECT_EQ(w.view.listShown, ' ');
  EXPECT_EQ(ctx.ui.status.text, "FINISHED. Please remove your Transfer Disk");
  EXPECT_FALSE(a.window->scrollBar()->isVisible());
  EXPECT_TRUE(TestFileExists(disk + "/" + std::string(kCountsFileName)));
  const std::string control = ReadTestFile(disk + "/" + ControlFileName(1));
  for (const char* sent : {"b.txt", "e.txt"}) EXPECT_NE(control.find(sent), std::string::npos);
  for (const char* kept : {"a.txt", "c.txt", "d.txt"})
    EXPECT_EQ(control.find(kept), std::string::npos) << control;
  EXPECT_EQ(DataFiles(disk).size(), 2u);

  // The second computer receives from the menu: the marker is there, so no prompt.
  GuiComputer b({}, "pc-b");
  const std::string target = b.JoinWorkGroup(2, disk);
  b.Show();
  DialogAnswerer none;
  b.Menu(kCommandReceiveFiles);
  EXPECT_TRUE(none.seen().empty());
  EXPECT_EQ(ReadTestFile(target + "/Docs/b.txt"), "bytes of b.txt");
  EXPECT_EQ(ReadTestFile(target + "/Docs/e.txt"), "bytes of e.txt");
  for (const char* kept : {"a.txt", "c.txt", "d.txt"})
    EXPECT_FALSE(TestFileExists(target + "/Docs/" + kept)) << kept;
  EXPECT_EQ(b.window->state().view.activity, ' ');
  EXPECT_EQ(b.computer.ctx.ui.status.text, "FINISHED. Please remove your Transfer Disk");
}

TEST(SendReceiveGui, SwitchSStartsSendFilesAfterTheFirstPaint) {
  TempDir set;
  GuiComputer gui({"/send"}, "pc-a");
  const std::string source = gui.JoinWorkGroup(1, set.path());
  WriteTestFile(source + "/new.txt", "new");
  gui.Show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return gui.window->state().view.listShown == 'd'; }, 5000));
  EXPECT_EQ(gui.computer.ctx.actionItems.RowCount(), 2u);
}

// One pass through the table of commands that open dialogs: each opens the dialog it names, a
// real Qt dialog over the main window.
TEST(SendReceiveGui, MenuCommandsOpenTheirDialogs) {
  GuiComputer gui;
  ASSERT_EQ(0, mkdir(gui.computer.Path("stick").c_str(), 0755));
  gui.JoinWorkGroup(1, gui.computer.Path("stick"));
  WriteDiskMarker(*gui.computer.ctx.files, gui.computer.ctx.ui,
                  gui.computer.ctx.settings.transferDrive, 1);
  gui.Show();
  std::vector<int> opened;
  gui.window->dialogs().onShown = [&](QDialog& d) {
    opened.push_back(d.property("templateId").toInt());
    EXPECT_EQ(d.parentWidget(), gui.window.get());
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
  };
  const int commands[] = {kCommandTransferDrive, kCommandPreferences,  kCommandWorkGroup,
                          kCommandSendSetup,     kCommandReceiveSetup, kCommandDatabase};
  for (int command : commands) gui.Menu(command);
  EXPECT_EQ(opened, (std::vector<int>{kTransferDriveDialog, kPreferencesDialog, kWorkGroupDialog,
                                      kSendSetupDialog, kReceiveSetupDialog, kDatabaseSetDialog}));
}

// A first start: the wizard runs at the first paint, before the switch; leaving it at its
// database question closes the window, and the Send of "/s" never starts.
TEST(SendReceiveGui, FirstStartRunsTheWizardBeforeTheSwitch) {
  GuiComputer gui({"/s"});
  ASSERT_EQ(0, mkdir(gui.computer.Path("stick").c_str(), 0755));
  WriteTestFile(gui.computer.Path("stick/.blank"),
                "");  // a blank stick; an empty folder is no disk
  gui.computer.BindDriveTo('A', 'R', gui.computer.Path("stick"));
  gui.computer.BindDrive('C', 'F');
  gui.computer.ctx.settingsLoadResult = 0;
  std::vector<int> opened;
  gui.window->dialogs().onShown = [&](QDialog& d) {
    opened.push_back(d.property("templateId").toInt());
    QTimer::singleShot(0, &d, [&d] { QTest::keyClick(&d, Qt::Key_Escape); });
  };
  DialogAnswerer answers;
  answers.boxesOnly = true;
  answers.Expect("Thanks for trying Paxtrel!", "OK");
  answers.Expect("In the next step Paxtrel will ask you to insert your Transfer Disk.", "OK");
  answers.Expect("Please insert the \"Paxtrel Transfer Disk # 1\"", "OK");
  answers.Expect("will now search the Source Drive(s)", "Cancel");
  answers.Expect("Are you sure you want to exit Paxtrel?", "Yes");
  gui.window->show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return gui.exitCode >= 0; }, 10000));
  EXPECT_TRUE(answers.Done());
  EXPECT_EQ(gui.exitCode, 0);
  EXPECT_FALSE(gui.window->isVisible());
  EXPECT_EQ(opened, (std::vector<int>{kTransferDriveDialog, kWorkGroupDialog, kPreferencesDialog,
                                      kSendSetupDialog, kReceiveSetupDialog}));
  EXPECT_EQ(gui.window->state().view.activity, ' ');
  EXPECT_FALSE(gui.computer.ctx.actionItems.loaded);
}

// Ending the program from a box that a dialog's button led to: the dialog closes, the window
// goes, and the program ends with the status chosen (nothing unwinds through Qt's loop).
TEST(SendReceiveGui, ExitChosenInsideADialogEndsTheProgram) {
  GuiComputer gui;
  ASSERT_EQ(0, mkdir(gui.computer.Path("stick").c_str(), 0755));
  gui.JoinWorkGroup(1, gui.computer.Path("stick"));  // no Transfer Disk # 1 in the drive
  gui.Show();
  gui.window->dialogs().onShown = [](QDialog& d) {
    QTimer::singleShot(0, &d, [&d] {
      // OK saves the preferences and carries the Work Group names to Transfer Disk # 1.
      qobject_cast<QAbstractButton*>(d.findChild<QWidget*>(ControlObjectName(kIdOk)))->click();
    });
  };
  DialogAnswerer answers;
  answers.boxesOnly = true;
  answers.Expect("The new font size will take effect next time you run Paxtrel", "OK");
  answers.Expect("Please insert the \"Paxtrel Transfer Disk # 1\"", "Cancel");
  answers.Expect("Are you sure you want to exit Paxtrel?", "Yes");
  gui.Menu(kCommandPreferences);
  EXPECT_TRUE(answers.Done());
  EXPECT_EQ(gui.exitCode, 0);
  EXPECT_FALSE(gui.window->isVisible());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
}  // namespace px
