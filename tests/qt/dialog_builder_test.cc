#include "qt/dialog_builder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <memory>
#include <set>

#include "app/setup_dialog.h"
#include "app/transfer_drive_dialog.h"
#include "settings/settings.h"
#include "support/test_computer.h"

namespace px {
namespace {

struct Box {
  int left, top, right, bottom;  // right and bottom exclusive
};
Box BoxOf(const ControlTemplate& c) { return {c.x, c.y, c.x + c.width, c.y + c.height}; }
bool Overlap(const Box& a, const Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
bool Inside(const Box& inner, const Box& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

TEST(DialogTemplates, ControlsHaveUniqueIdsStayInTheDialogAndNeverOverlap) {
  for (const DialogTemplate& t : DialogTemplates()) {
    SCOPED_TRACE(t.caption);
    const Box dialog{0, 0, t.width, t.height};
    std::set<int> ids;
    int defaults = 0;
    for (const ControlTemplate& c : t.controls) {
      SCOPED_TRACE(c.id);
      if (c.id != kNoControlId) {
        EXPECT_TRUE(ids.insert(c.id).second) << "id used twice";
      }
      EXPECT_TRUE(Inside(BoxOf(c), dialog));
      if (c.kind == ControlKind::kDefaultPushButton) {
        ++defaults;
        EXPECT_EQ(kIdOk, c.id) << "OK is the default button";
      }
    }
    EXPECT_EQ(1, defaults);
    for (size_t i = 0; i < t.controls.size(); ++i) {
      for (size_t j = i + 1; j < t.controls.size(); ++j) {
        const ControlTemplate& a = t.controls[i];
        const ControlTemplate& b = t.controls[j];
        if (!Overlap(BoxOf(a), BoxOf(b))) continue;
        // Only a group box may hold other controls, and then wholly.
        const bool aHoldsB = a.kind == ControlKind::kGroupBox && Inside(BoxOf(b), BoxOf(a));
        const bool bHoldsA = b.kind == ControlKind::kGroupBox && Inside(BoxOf(a), BoxOf(b));
        EXPECT_TRUE(aHoldsB || bHoldsA) << "controls " << a.text << " (" << a.id << ") and "
                                        << b.text << " (" << b.id << ") overlap";
      }
    }
  }
}

QString WithoutMnemonic(QString text) { return text.remove(QRegularExpression("&(?!&)")); }

// Checks that every control of `dialog` shows its text whole.
void ExpectTextsFit(const DialogTemplate& t, QDialog& dialog,
                    const std::map<int, QWidget*>& controls) {
  const QFontMetrics metrics(dialog.font());
  for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    const QString name = w->metaObject()->className();
    SCOPED_TRACE(name.toStdString());
    if (auto* b = qobject_cast<QPushButton*>(w)) {
      SCOPED_TRACE(b->text().toStdString());
      EXPECT_LE(metrics.horizontalAdvance(WithoutMnemonic(b->text())) + 8, b->width());
      EXPECT_LE(metrics.height() + 4, b->height());
    } else if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) {
      SCOPED_TRACE(static_cast<QAbstractButton*>(w)->text().toStdString());
      EXPECT_LE(w->sizeHint().width(), w->width());
      EXPECT_LE(metrics.height(), w->height());
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
      SCOPED_TRACE(g->title().toStdString());
      EXPECT_LE(metrics.horizontalAdvance(g->title()) + 16, g->width());
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
      SCOPED_TRACE(l->text().toStdString());
      EXPECT_LE(l->heightForWidth(l->width()), l->height());
    } else if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w)) {
      EXPECT_LE(metrics.height() + 4, w->height());
    }
  }
  for (const ControlTemplate& c : t.controls) {
    if (c.id == kNoControlId) continue;
    ASSERT_TRUE(controls.count(c.id)) << c.id;
  }
}

TEST(DialogTemplates, EveryTemplateBuildsInQtWithItsTextsFittingAtTwoFontSizes) {
  const QFont normal = QApplication::font();
  QFont large = normal;
  large.setPointSizeF(normal.pointSizeF() * 1.6);
  for (const QFont& font : {normal, large}) {
    SCOPED_TRACE(font.pointSizeF());
    QApplication::setFont(font);
    for (const DialogTemplate& t : DialogTemplates()) {
      SCOPED_TRACE(t.caption);
      std::map<int, QWidget*> controls;
      std::unique_ptr<QDialog> dialog(BuildDialog(t, nullptr, &controls));
      EXPECT_EQ(QString::fromUtf8(t.caption), dialog->windowTitle());
      ExpectTextsFit(t, *dialog, controls);
      // The kinds the procedures rely on.
      for (const ControlTemplate& c : t.controls) {
        if (c.id == kNoControlId) continue;
        QWidget* w = controls[c.id];
        switch (c.kind) {
          case ControlKind::kDefaultPushButton:
            ASSERT_TRUE(qobject_cast<QPushButton*>(w));
            EXPECT_TRUE(qobject_cast<QPushButton*>(w)->isDefault());
            break;
          case ControlKind::kCheckBox:
            EXPECT_TRUE(qobject_cast<QCheckBox*>(w));
            break;
          case ControlKind::kDropDownCombo:
            ASSERT_TRUE(qobject_cast<QComboBox*>(w));
            EXPECT_TRUE(qobject_cast<QComboBox*>(w)->isEditable());
            break;
          case ControlKind::kListBox:
            EXPECT_TRUE(qobject_cast<QListWidget*>(w));
            break;
          default:
            break;
        }
      }
    }
  }
  QApplication::setFont(normal);
}

// Runs `user` on each dialog once it is up, from the event loop.
void ActOnShown(QtDialogLayer& layer, std::function<void(QDialog&)> user) {
  layer.onShown = [user](QDialog& d) { QTimer::singleShot(0, &d, [&d, user] { user(d); }); };
}

template <typename W>
W* Control(QDialog& d, int id) {
  return d.findChild<W*>(ControlObjectName(id), Qt::FindDirectChildrenOnly);
}

TEST(QtDialogLayer, TypingAndClickingInTheTransferDriveDialog) {
  TestComputer pc;
  pc.BindDrive('F', 'R');
  LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
               &pc.ctx.driveTable);
  pc.ctx.settings.transferDrive = 'F';
  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  std::vector<int> help;
  QtDialogLayer layer(nullptr, [&](int topic) { help.push_back(topic); });
  ActOnShown(layer, [&](QDialog& d) {
    auto* combo = Control<QComboBox>(d, kTransferDriveBox);
    ASSERT_TRUE(combo);
    EXPECT_EQ("F:", combo->currentText());
    EXPECT_EQ(1, combo->count());
    combo->lineEdit()->clear();
    QTest::keyClicks(combo->lineEdit(), "  g:");
    EXPECT_EQ('G', pc.ctx.settings.transferDrive);
    QTest::mouseClick(Control<QPushButton>(d, kTransferDriveHelp), Qt::LeftButton);
    EXPECT_TRUE(d.isVisible()) << "Help leaves the dialog open";
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);  // the default button: OK
  });
  ShowTransferDriveDialog(pc.ctx, layer);
  EXPECT_EQ(std::vector<int>{kTransferDriveHelpTopic}, help);
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ('G', pc.ctx.settings.transferDrive);

  ActOnShown(layer, [&](QDialog& d) {
    QTest::keyClicks(Control<QComboBox>(d, kTransferDriveBox)->lineEdit(), "h");
    QTest::keyClick(&d, Qt::Key_Escape);
  });
  ShowTransferDriveDialog(pc.ctx, layer);
  EXPECT_EQ('G', pc.ctx.settings.transferDrive) << "Escape is Cancel";
}

TEST(QtDialogLayer, TheSetupDialogEditsItsListThroughTheNestedItemDialog) {
  TestComputer pc;
  pc.BindDrive('C', 'F');
  LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
               &pc.ctx.driveTable);
  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  const std::string list = pc.ctx.programFolder + "/TXexcl.dat";
  WriteTestFile(list, "C:\\A\\*.*\r\nC:\\B\\*.*\r\n");
  QtDialogLayer layer(nullptr, {});
  ActOnShown(layer, [&](QDialog& d) {
    if (d.windowTitle() == "New / Modify") {
      QTest::keyClicks(Control<QLineEdit>(d, kItemEdit), "C:\\NEW\\*.*");
      QTest::keyClick(Control<QLineEdit>(d, kItemEdit), Qt::Key_Return);  // the default
      return;
    }
    auto* rows = Control<QListWidget>(d, kSendList);
    ASSERT_EQ(3, rows->count());
    QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                      rows->visualItemRect(rows->item(1)).center());
    QTest::mouseClick(Control<QPushButton>(d, kSendNew), Qt::LeftButton);
    EXPECT_EQ("C:\\NEW\\*.*", rows->item(1)->text());
    QTest::mouseClick(Control<QCheckBox>(d, kSendDriveBoxes[0]), Qt::LeftButton);
    QTest::mouseClick(Control<QPushButton>(d, kIdOk), Qt::LeftButton);
  });
  ShowSendSetup(pc.ctx, layer);
  EXPECT_EQ("C:\\A\\*.*\r\nC:\\NEW\\*.*\r\nC:\\B\\*.*\r\n", ReadTestFile(list));
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ(' ', pc.ctx.settings.sourceDrives[0]) << "C: was a Source Drive and was unchecked";
}

}  // namespace
}  // namespace px
