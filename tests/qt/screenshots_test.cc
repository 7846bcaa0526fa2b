// Pictures of every window for a person to look at: run by scripts/screenshots.sh under Xvfb,
// which sets PAXTREL_SCREENSHOTS to the folder the PNGs go to. Skipped otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include "app/help_topics.h"
#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "gui_support.h"

namespace px {
namespace {

QString ShotFolder() { return qEnvironmentVariable("PAXTREL_SCREENSHOTS"); }

void Shoot(const char* name) {
  QTest::qWait(150);  // let the windows settle
  const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
  EXPECT_TRUE(screen.save(QDir(ShotFolder()).filePath(name)));
}

void LoadReviewList(GuiComputer& gui) {
  Context& ctx = gui.computer.ctx;
  ActionItemTable& t = ctx.actionItems;
  t.rows.assign(1, ActionItemRow());
  const auto add = [&](char mark, char kind, const std::string& text) {
    ActionItemRow row;
    row.sendMark = mark;
    row.kind = kind;
    row.textOffset = t.text.size();
    row.textLength = uint16_t(text.size());
    t.text += text;
    t.rows.push_back(row);
  };
  add('+', 'd', "C:\\Documents\\Letters");
  add('+', kCreatedMark, "      18432 12/14/26 09:12:40 To the bank.odt");
  add('+', kUpdatedMark, "       2210 12/15/26 17:03:02 Christmas list.txt");
  add('+', kDeletedMark, "      50112 11/02/26 08:45:19 Old draft.odt");
  add('+', 'd', "C:\\Documents\\Photos\\2026");
  for (int i = 1; i <= 6; ++i) {
    add(i == 4 ? ' ' : '+', kCreatedMark,
        "    3" + std::to_string(i) + "04211 12/1" + std::to_string(i) + "/26 1" +
            std::to_string(i) + ":20:07 IMG_20" + std::to_string(i) + "1.jpg");
  }
  add('+', 'd', "C:\\Projects\\paxtrel\\notes");
  add(' ', kDeletedMark, "                              <delete empty folder>");
  t.loaded = true;
  gui.window->state().view = {'s', 'd'};
  SetStatus(ctx.ui, 'x', "");
}

class Screenshots : public testing::Test {
 protected:
  void SetUp() override {
    if (ShotFolder().isEmpty()) GTEST_SKIP() << "PAXTREL_SCREENSHOTS is not set";
  }
};

TEST_F(Screenshots, EveryWindow) {
  GuiComputer gui;
  gui.computer.ctx.settings.hideActionItemsTip = kTrue;
  gui.Show();
  QTest::mouseMove(gui.window->dataPane(),
                   gui.window->dataPane()->ClientRect().topLeft() + QPoint(60, 40));
  QTest::qWait(1800);
  Shoot("1-idle-hover.png");

  LoadReviewList(gui);
  gui.window->RepaintPanes();
  const int line = gui.window->state().display.lineHeight;
  gui.Click(gui.window->dataPane(), {5, 1 * line + 3});
  gui.Click(gui.window->dataPane(), {5, 2 * line + 3}, Qt::LeftButton, Qt::ShiftModifier);
  QTimer::singleShot(400, [] {
    Shoot("2-list-popup.png");
    if (QWidget* menu = QApplication::activePopupWidget()) menu->close();
  });
  gui.Click(gui.window->dataPane(), {5, 2 * line + 3}, Qt::RightButton);

  gui.computer.ctx.actionItems = ActionItemTable();
  gui.window->state().view = {'s', ' '};
  gui.window->RepaintPanes();
  SetStatus(gui.computer.ctx.ui, 'm', "Scanning drive C:");
  SetStatusCounter(gui.computer.ctx.ui, 48213);
  Shoot("3-status-counter.png");

  gui.window->state().view = {' ', ' '};
  gui.window->RepaintPanes();
  SetStatus(gui.computer.ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  QTimer::singleShot(300, [] {
    Shoot("4-file-error.png");
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  ReportIoError(gui.computer.ctx.ui, 'W', 608, "A:\\px_data.003", kCancelOtherDisk);

  QTimer::singleShot(300, [] {
    Shoot("5-four-buttons.png");
    QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape);
  });
  ShowMessage(gui.computer.ctx.ui, Owner::MainWindow, "Confirm",
              "C:\\Documents\\Letters\\To the bank.odt\rThe file on this computer is newer than "
              "the one on the Transfer Disk. Replace it?",
              "?", "YNA", 1);

  WriteTestFile(HelpFilePath(gui.computer.ctx), ReadTestFile(PAXTREL_HELP_FILE));
  gui.window->ShowHelp(108);
  Shoot("6-help.png");
}

}  // namespace
}  // namespace px
