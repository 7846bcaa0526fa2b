// The desktop program's windows, clicked as a user would, on a TestComputer with the real Qt
// desktop.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>

#include "app/context.h"
#include "app/help_topics.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/disk_prompt.h"
#include "gui_support.h"
#include "settings/settings.h"
#include "transfer/action_items.h"

namespace px {
namespace {

// A list as the Send loads it, shown for review.
void ShowList(GuiComputer& gui, int items) {
  // Builds a list in the Send's file format: one folder line for C:\DATA, then items-1
  // created-file lines FILE1.TXT, FILE2.TXT and so on. With items 40 that gives 40 rows, and row r
  // holds FILE(r-1). The list is loaded into actionItems and the view is set to show it.
  Context& ctx = gui.computer.ctx;
  std::string lines;
  const auto add = [&](char kind, const std::string& text) {
    // Every line carries '+' after a blank and ends in CRLF.
    AppendItemLine(lines, ItemLine{' ', '+', kind, text});
    lines += "\r\n";
  };
  add('d', "C:\\DATA");
  for (int i = 1; i < items; ++i) {
    add(kCreatedMark, "         12 12/01/26 10:00:00 FILE" + std::to_string(i) + ".TXT");
  }
  const std::string path = ctx.programFolder + "/list.dat";
  WriteTestFile(path, lines);
  LoadActionItems(*ctx.files, ctx.ui, ctx.actionItems, path);
  gui.window->state().view = {'s', 'd'};
  SetStatus(ctx.ui, 'x', "");
}

TEST(MainWindowGui, IdleScreenHoverLabelAndPictureClick) {
  GuiComputer gui;
  gui.Show();
  MainWindowState& s = gui.window->state();
  EXPECT_GT(s.display.lineHeight, 0);
  gui.Move(gui.window->dataPane(), {250, 50});  // on the Send picture
  EXPECT_EQ(s.hover.icon, 2);
  // The label appears only after a delay, so the test waits up to 3 s for it. Its rect starts 24
  // pixels below the pointer: 50 + 24 = 74.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !s.hover.rect.Empty(); }, 3000));
  EXPECT_EQ(s.hover.rect.y, 50 + 24);
  // The label is drawn in the pane: its pale yellow shows below the pointer.
  const QImage pane = gui.window->dataPane()->grab().toImage();
  // The sampled point is 40 pixels right and 3 down from the label's top-left, at (290, 77) in the
  // client area.
  const QPoint inLabel = gui.window->dataPane()->ClientRect().topLeft() + QPoint(250 + 40, 74 + 3);
  EXPECT_EQ(pane.pixelColor(inLabel), QColor(255, 255, 225));
  gui.Move(gui.window->dataPane(), {500, 200});
  // Moving off both pictures clears the hover icon to 0.
  EXPECT_EQ(s.hover.icon, 0);

  // The Receive picture's corner still counts: a Receive runs on an empty Transfer Disk.
  ASSERT_EQ(0, mkdir(gui.computer.Path("disk").c_str(), 0755));
  // After joining, disk marker 1 is written on the Transfer Drive's folder, which is still empty
  // of transfer files.
  gui.JoinWorkGroup(2, gui.computer.Path("disk"));
  WriteDiskMarker(*gui.computer.ctx.files, gui.computer.ctx.ui,
                  gui.computer.ctx.settings.transferDrive, 1);
  DialogAnswerer answers;
  answers.Expect("There are no files to transfer to this computer.", "OK");
  gui.Click(gui.window->dataPane(), {181, 90});
  // The click returns only after the Receive has run, because the answerer handles the box from
  // inside that box's own event loop.
  EXPECT_TRUE(answers.Done());
  EXPECT_EQ(gui.computer.ctx.ui.status.text, "FINISHED. Please remove your Transfer Disk");
  EXPECT_EQ(s.view.activity, ' ');
}

TEST(MainWindowGui, MenusAboutAndHelp) {
  GuiComputer gui;
  gui.Show();
  DialogAnswerer answers;
  // The About box: the version, the licence and the project's address.
  answers.Expect("Paxtrel " PAXTREL_TEST_VERSION, "OK");
  gui.Menu(kCommandAbout);
  ASSERT_TRUE(answers.Done());
  EXPECT_EQ(answers.seen()[0].title, "Paxtrel: About");
  EXPECT_TRUE(answers.seen()[0].text.contains("licence"));
  EXPECT_TRUE(answers.seen()[0].text.contains(PAXTREL_TEST_PROJECT_URL));

  // A minimal help file with the anchors "contents" and "topic108".
  WriteTestFile(HelpFilePath(gui.computer.ctx),
                "<html><body><h1><a name=\"contents\"></a>Start</h1><p>x</p>"
                "<h2><a name=\"topic108\"></a>List</h2></body></html>");
  gui.Menu(kCommandHelpContents);
  QTextBrowser* help = gui.window->helpWindow();
  ASSERT_NE(help, nullptr);
  EXPECT_TRUE(help->isVisible());
  EXPECT_TRUE(help->toPlainText().contains("Start"));
  // The index command reuses the same window and sets the fragment "index", even though this file
  // has no such anchor.
  gui.Menu(kCommandHelpIndex);
  EXPECT_EQ(gui.window->helpWindow(), help);  // one help window for every topic
  EXPECT_EQ(help->source().fragment(), "index");
}

TEST(MainWindowGui, ListReviewClicksAndExcludeAlwaysFromThePopup) {
  GuiComputer gui;
  gui.computer.ctx.settings.hideActionItemsTip = kTrue;
  gui.Show();
  ShowList(gui, 40);
  gui.window->RepaintPanes();
  PaneWidget* data = gui.window->dataPane();
  const int line = gui.window->state().display.lineHeight;
  // row(r) maps a 1-based row to 5 pixels in and halfway down its line. With a line height of 16,
  // row(3) is (5, 40).
  const auto row = [&](int r) { return QPoint(5, (r - 1) * line + line / 2); };
  ActionItemTable& t = gui.computer.ctx.actionItems;

  // A click on row 3 and a shift-click on row 6 select rows 3 to 6. The following ctrl-click on
  // row 4 unselects it, leaving rows 3, 5 and 6.
  gui.Click(data, row(3));
  gui.Click(data, row(6), Qt::LeftButton, Qt::ShiftModifier);
  for (int r = 1; r <= 8; ++r)
    EXPECT_EQ(t.rows[size_t(r)].rowSelected, r >= 3 && r <= 6 ? 's' : ' ') << r;
  gui.Click(data, row(4), Qt::LeftButton, Qt::ControlModifier);
  EXPECT_EQ(t.rows[4].rowSelected, ' ');

  // A right click on the selection opens menu 102; Exclude Always writes a rule per row.
  QTimer::singleShot(100, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    for (QAction* a : menu->actions()) {
      if (a->text() == "Exclude Always") menu->setActiveAction(a);
    }
    QTest::keyClick(menu, Qt::Key_Return);
  });
  gui.Click(data, row(5), Qt::RightButton);
  // Rows 3, 5 and 6 hold FILE2, FILE4 and FILE5, one rule each. Excluded row 3 loses its send
  // mark, and unselected row 4 keeps '+'.
  EXPECT_EQ(ReadTestFile(gui.computer.ctx.programFolder + "/TXexcl.dat"),
            "C:\\DATA\\FILE2.TXT\r\nC:\\DATA\\FILE4.TXT\r\nC:\\DATA\\FILE5.TXT\r\n");
  EXPECT_EQ(t.rows[3].sendMark, ' ');
  EXPECT_EQ(t.rows[4].sendMark, '+');

  // Keys and the bar scroll the list.
  QTest::keyClick(gui.window.get(), Qt::Key_PageDown);
  // PageDown moves the top row from 1 to 1 + pageRows, and the scroll bar follows.
  const int page = gui.window->state().list.pageRows;
  EXPECT_EQ(gui.window->state().list.topRow, 1 + page);
  EXPECT_EQ(gui.window->scrollBar()->value(), 1 + page);
  QTest::keyClick(gui.window.get(), Qt::Key_End);
  // End brings the top row to 40, the list's last row.
  EXPECT_EQ(gui.window->state().list.topRow, 40);
  gui.window->scrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
  EXPECT_EQ(gui.window->state().list.topRow, 1);
  QTest::keyClick(gui.window.get(), Qt::Key_Right);
  // Right shifts the list by one 25th of the client width, to the left. For example, a width of
  // 1000 gives an offset of -40.
  EXPECT_EQ(gui.window->state().list.horizontalOffset,
            -(gui.window->state().display.clientWidth / 25));
}

TEST(MainWindowGui, SendAndReceiveRefusedWhileAListWaits) {
  GuiComputer gui;
  gui.computer.ctx.settings.hideActionItemsTip = kTrue;
  gui.Show();
  ShowList(gui, 3);
  DialogAnswerer answers;
  gui.Menu(kCommandReceiveFiles);
  gui.Menu(kCommandSendFiles);
  // The 100 ms wait gives any box a chance to open before the test checks that none did.
  QTest::qWait(100);
  EXPECT_TRUE(answers.seen().empty());
  EXPECT_EQ(gui.window->state().view.listShown, 'd');
  EXPECT_NE(gui.computer.ctx.ui.status.text.find("click the arrow"), std::string::npos);
}

TEST(MainWindowGui, FileErrorBoxAndFourButtonQuestion) {
  GuiComputer gui;
  gui.Show();
  DialogAnswerer answers;
  answers.Expect("No space left on device", "Cancel");
  // Answering Cancel makes ReportIoError return 0. The box also offers Retry and explains what
  // Cancel does.
  EXPECT_EQ(
      ReportIoError(gui.computer.ctx.ui, 'W', 608, "/media/stick/px_data.001", kCancelOtherDisk),
      0);
  ASSERT_EQ(answers.seen().size(), 1u);
  EXPECT_EQ(answers.seen()[0].title, "Paxtrel: Error");
  EXPECT_TRUE(answers.seen()[0].text.contains("Click Cancel to try another Transfer Disk."));
  EXPECT_TRUE(answers.seen()[0].buttons.contains("Retry"));

  answers.Expect("Replace the newer file?", "Yes to All");
  // With buttons "YNA" and default 1, clicking "Yes to All" returns 2.
  EXPECT_EQ(ShowMessage(gui.computer.ctx.ui, Owner::MainWindow, "Confirm",
                        "Replace the newer file?", "?", "YNA", 1),
            2);
  EXPECT_EQ(answers.seen()[1].title, "Paxtrel: Confirm");
  EXPECT_TRUE(answers.seen()[1].buttons.contains("No to All"));
}

TEST(MainWindowGui, TipShownOnceAndItsChoiceKept) {
  GuiComputer gui;
  gui.Show();
  ShowList(gui, 3);
  // Clearing the view lets the second ShowList bring the list on screen again, which is when the
  // tip opens.
  gui.window->state().view = {' ', ' '};
  QTimer::singleShot(200, [] {
    QWidget* tip = QApplication::activeModalWidget();
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(tip->windowTitle(), "File Selection Window");
    // The check box "control1120" is clicked before Return, so the hide choice is taken along with
    // the answer.
    tip->findChild<QCheckBox*>("control1120")->click();
    QTest::keyClick(tip, Qt::Key_Return);
  });
  // The list comes on screen as the Send leaves it after its first half.
  ShowList(gui, 3);
  gui.Menu(kCommandHelpIndex);
  EXPECT_TRUE(
      QTest::qWaitFor([&] { return IsSet(gui.computer.ctx.settings.hideActionItemsTip); }, 3000));
  // The settings are blanked and then reloaded from disk, which shows the choice was saved and not
  // only held in memory.
  gui.computer.ctx.settings = BlankSettings();
  ASSERT_EQ(
      LoadSettings(*gui.computer.ctx.files, gui.computer.ctx.ui, gui.computer.ctx.programFolder,
                   &gui.computer.ctx.settings, &gui.computer.ctx.driveTable),
      1);
  EXPECT_TRUE(IsSet(gui.computer.ctx.settings.hideActionItemsTip));
}

TEST(MainWindowGui, CloseRefusedWhileAScanRuns) {
  GuiComputer gui;
  gui.Show();
  // While scanInProgress is true, Exit leaves the window open. Once it is cleared, Exit closes the
  // window with status 0.
  gui.computer.ctx.scanInProgress = true;
  gui.Menu(kCommandExit);
  EXPECT_TRUE(gui.window->isVisible());
  gui.computer.ctx.scanInProgress = false;
  gui.Menu(kCommandExit);
  EXPECT_FALSE(gui.window->isVisible());
  EXPECT_EQ(gui.exitCode, 0);
}

}  // namespace
}  // namespace px
