/*
 * Tests the main window's pure pieces: startup geometry and font size, pane layout, hit-testing of
 * the two pictures and the status-line arrow, and the mouse routing that turns events into cursor,
 * timer, repaint and command outcomes. It also covers painting of the status pane into a
 * RecordingCanvas, command dispatch through RunCommand, the action-items tip setting, and the
 * decision to notify when long work ends. All state passes through MainWindowState and a
 * TestComputer context, and no real window is made.
 */
#include "app/main_window.h"

#include <gtest/gtest.h>

#include "app/canvas_recorder.h"
#include "app/context.h"
#include "core/status.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "resources/dialogs.h"
#include "settings/settings.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

// The font height is the first window height divided by a divisor. Only a load result of 1 uses
// the saved divisor. Results 0 and -1 use 33, as does a saved divisor outside the accepted set.
// For example 512 / 20 = 25.6 becomes 25, 512 / 56 gives 9, and 512 / 33 gives 15.
TEST(MainWindowLayout, FontHeightFromTheDivisor) {
  struct Case {
    int loadResult;
    int divisor;
    int height;
  } cases[] = {
      {1, 20, 25},  // extra large on a 768-pixel screen: 512 / 20
      {0, 20, 15},  // no settings file: 512 / 33
      {-1, 56, 15}, {1, 33, 15}, {1, 56, 9}, {1, 7, 15},  // a divisor none of the five: 33
  };
  for (const Case& c : cases) {
    Settings s = BlankSettings();
    s.fontDivisor = c.divisor;
    const WindowGeometry g = FirstWindowGeometry(1024, 768);
    EXPECT_EQ(MainFontHeight(g.height, c.loadResult, s), c.height)
        << c.loadResult << " " << c.divisor;
  }
}

// The width is 1024 * 2 / 3 = 682, truncated, and the window is centred at x = (1024 - 682) / 2 =
// 171. The height is 768 * 2 / 3 = 512 at y = (768 - 512) / 2 = 128.
TEST(MainWindowLayout, CentredTwoThirdsOfTheScreen) {
  const WindowGeometry g = FirstWindowGeometry(1024, 768);
  EXPECT_EQ(g.width, 682);
  EXPECT_EQ(g.x, 171);
  EXPECT_EQ(g.height, 512);
  EXPECT_EQ(g.y, 128);
}

// These checks are properties, not fixed heights. The height must leave a whole number of lines,
// at least one, after the frame, the pane frame and two bars, and it must not exceed the first
// height.
TEST(MainWindowLayout, FinalHeightHoldsWholeLines) {
  struct Case {
    int firstHeight, lineHeight, frame, paneFrame;
  } cases[] = {
      {512, 15, 42, 6}, {512, 25, 42, 6}, {720, 17, 30, 4}, {1440, 38, 60, 4}, {100, 40, 42, 6}};
  for (const Case& c : cases) {
    const int h = FinalWindowHeight(c.firstHeight, c.lineHeight, c.frame, c.paneFrame);
    const int bar = c.lineHeight + c.paneFrame;
    const int lines = h - c.frame - c.paneFrame - 2 * bar;
    EXPECT_EQ(lines % c.lineHeight, 0) << c.firstHeight << " " << c.lineHeight;
    EXPECT_GE(lines / c.lineHeight, 1);
    // The last case, 100 high with 40-pixel lines, is below 4 * 46 + 42 = 226. Holding one line
    // there may take more than the first height, so the upper bound is not checked.
    if (c.firstHeight >= 4 * bar + c.frame) {
      EXPECT_LE(h, c.firstHeight);
    }
  }
  // 512 - 2 * 21 - 42 - 6 = 422, 28 lines of 15: 420 + 90
  EXPECT_EQ(FinalWindowHeight(512, 15, 42, 6), 510);
}

// With 15-pixel lines under a 21-pixel bar, 447 / 15 = 29, plus one gives 30 visible lines. A
// second call with the same size reports no change.
TEST(MainWindowLayout, PanesAndVisibleLinesOnResize) {
  MainWindowState w;
  w.display.lineHeight = 15;
  w.display.barHeight = 21;
  EXPECT_TRUE(ResizeClient(w, 682, 468));
  EXPECT_EQ(w.display.visibleLines, (468 - 21) / 15 + 1);
  EXPECT_FALSE(ResizeClient(w, 682, 468));  // the same size: nothing to do
  const PaneLayout p = LayoutPanes(682, 468, 21);
  EXPECT_EQ(p.title.height, 21);
  EXPECT_EQ(p.data.y, 21);
  EXPECT_EQ(p.data.height, 468 - 42);
  // The status pane starts at 468 - 21 = 447, below a data pane of 468 - 42 = 426 pixels.
  EXPECT_EQ(p.status.y, 447);
}

// The first picture spans x 0 to 181 and the second 190 to 371, both for y 10 to 90 inclusive.
// Points in the gap or just outside either edge give 0.
TEST(MainWindowLayout, PictureEdgesAndCentredDialogs) {
  struct Case {
    int x, y, picture;
  } cases[] = {
      {0, 10, 1},   {181, 90, 1}, {182, 50, 0}, {100, 9, 0},  {100, 91, 0},
      {190, 10, 2}, {371, 90, 2}, {372, 50, 0}, {189, 50, 0}, {-1, 50, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PictureAt(c.x, c.y), c.picture) << c.x << "," << c.y;

  const Rect dialog{0, 0, 200, 100};
  // The 200-by-100 dialog is centred on the owner: 100 + 300 - 100 = 300 and 100 + 200 - 50 = 250.
  // It is then kept on the 1024-by-768 screen, which gives 0 for an owner hanging off the left
  // edge and 1024 - 200 = 824, 768 - 100 = 668 for one past the bottom right.
  EXPECT_EQ(CenterDialog(dialog, {100, 100, 600, 400}, 1024, 768).x, 300);
  EXPECT_EQ(CenterDialog(dialog, {100, 100, 600, 400}, 1024, 768).y, 250);
  EXPECT_EQ(CenterDialog(dialog, {-300, -200, 100, 100}, 1024, 768).x, 0);
  EXPECT_EQ(CenterDialog(dialog, {900, 700, 300, 300}, 1024, 768).x, 824);
  EXPECT_EQ(CenterDialog(dialog, {900, 700, 300, 300}, 1024, 768).y, 668);
}

// Only a slash followed by s or r, in either case, selects a command, and anything after those two
// characters is ignored. A dash, a lone slash or a reversed order gives 0.
TEST(MainWindowLayout, OnlyTheFirstTwoCharactersOfTheSwitchCount) {
  struct Case {
    const char* argument;
    int command;
  } cases[] = {{"/s", kCommandSendFiles},
               {"/S", kCommandSendFiles},
               {"/send", kCommandSendFiles},
               {"/r", kCommandReceiveFiles},
               {"/Rx", kCommandReceiveFiles},
               {"-s", 0},
               {"", 0},
               {"/", 0},
               {"s/", 0}};
  for (const Case& c : cases) EXPECT_EQ(StartupCommand(c.argument), c.command) << c.argument;
}

class MainWindowMouse : public testing::Test {
 protected:
  // Every hover case moves within the data pane, which is where the pictures are hit-tested.
  MouseOutcome Move(int x, int y) { return RouteMouse(w, Pane::kData, MouseAction::kMove, x, y); }
  TestComputer computer;
  MainWindowState w;
};

// The first move onto a picture starts the hover timer and shows the hand cursor. Moving within
// the same picture keeps the timer running. When the timer fires, the label is placed at the last
// mouse position, 24 pixels lower, and measures 91 by 19.
TEST_F(MainWindowMouse, HoverLabelAfterTheTimerAndGoneWhenLeaving) {
  MouseOutcome out = Move(50, 40);
  EXPECT_EQ(out.cursor, CursorShape::kHand);
  EXPECT_TRUE(out.startTimer);
  out = Move(60, 45);  // still on the Receive picture: the timer is not restarted
  EXPECT_FALSE(out.startTimer);
  const Rect label = HoverTimerFired(w);
  EXPECT_EQ(label.x, 60);
  EXPECT_EQ(label.y, 45 + 24);
  EXPECT_EQ(label.width, 91);
  EXPECT_EQ(label.height, 19);
  RecordingCanvas canvas;
  w.display.visibleLines = 10;
  w.display.lineHeight = 15;
  // The label is painted after the two pictures, as the third one drawn.
  PaintDataPane(computer.ctx, w, canvas, 600, 150);
  ASSERT_EQ(canvas.pictures.size(), 3u);
  EXPECT_EQ(canvas.pictures[2].picture, Picture::kReceiveLabel);

  // Jumping to the other picture asks for a repaint of the old label at 60, 45 + 24, and starts a
  // fresh delay.
  out = Move(300, 40);  // straight onto the Send picture: the old label goes, the delay restarts
  EXPECT_EQ(out.repaint.x, 60);
  EXPECT_EQ(out.repaint.y, 69);
  EXPECT_TRUE(out.startTimer);
  // Leaving both pictures before the timer fires kills the timer, so a late firing yields an empty
  // label.
  out = Move(500, 40);  // off both, before the timer: nothing to show
  EXPECT_EQ(out.cursor, CursorShape::kArrow);
  EXPECT_TRUE(out.killTimer);
  EXPECT_TRUE(HoverTimerFired(w).Empty());
}

// A left press on the far edges of each picture starts its command, while a right press never
// does. While an activity runs, presses on a picture start nothing.
TEST_F(MainWindowMouse, PicturesStartCommandsOnlyWhenIdle) {
  MouseOutcome out = RouteMouse(w, Pane::kData, MouseAction::kLeftDown, 181, 90);
  EXPECT_EQ(out.command, kCommandReceiveFiles);
  out = RouteMouse(w, Pane::kData, MouseAction::kLeftDown, 371, 10);
  EXPECT_EQ(out.command, kCommandSendFiles);
  EXPECT_EQ(RouteMouse(w, Pane::kData, MouseAction::kRightDown, 50, 50).command, 0);
  w.view.activity = 'r';
  EXPECT_EQ(RouteMouse(w, Pane::kData, MouseAction::kLeftDown, 50, 50).command, 0);
}

// During the review, a left press in the data pane is a list click, but a move is not. On the
// status line, the arrow zone runs from x 2 to 2 + 27 = 29 inclusive, so 1 and 30 miss it.
TEST_F(MainWindowMouse, ArrowZoneOfTheStatusLineDuringTheReview) {
  w.view = {'s', 'd'};
  w.display.arrowWidth = 27;  // a 15-pixel line: 15 * 58 / 32
  EXPECT_TRUE(RouteMouse(w, Pane::kData, MouseAction::kLeftDown, 5, 5).listClick);
  EXPECT_FALSE(RouteMouse(w, Pane::kData, MouseAction::kMove, 5, 5).listClick);
  EXPECT_EQ(RouteMouse(w, Pane::kStatus, MouseAction::kMove, 29, 0).cursor, CursorShape::kHand);
  EXPECT_TRUE(RouteMouse(w, Pane::kStatus, MouseAction::kLeftDown, 2, 0).continueSend);
  EXPECT_TRUE(RouteMouse(w, Pane::kStatus, MouseAction::kLeftDown, 29, 9).continueSend);
  EXPECT_FALSE(RouteMouse(w, Pane::kStatus, MouseAction::kLeftDown, 30, 0).continueSend);
  EXPECT_FALSE(RouteMouse(w, Pane::kStatus, MouseAction::kLeftDown, 1, 0).continueSend);
  w.view = {' ', ' '};
  EXPECT_FALSE(RouteMouse(w, Pane::kStatus, MouseAction::kLeftDown, 5, 0).continueSend);
}

class StatusPanePaint : public testing::Test {
 protected:
  void SetUp() override {
    w.display = {15, 21, 20, 600, 468, 27, 56};
    // With no desktop, any box the painter tried to show would have nowhere to go, so only drawing
    // is exercised.
    computer.ctx.ui.desktop = nullptr;  // the painter reads the line; nothing else is shown
  }
  RecordingCanvas Paint() {
    RecordingCanvas canvas;
    PaintStatusPane(computer.ctx, w, canvas, 600);
    return canvas;
  }
  TestComputer computer;
  MainWindowState w;
};

// Running work: the counter at the right end, left of the Cancel button's room, the message
// cut before it; once the work ended, its report in the same place while the window is idle.
TEST_F(StatusPanePaint, ProgressCounterThenEndReport) {
  // The counter ends at 600 - 70 = 530, leaving the Cancel button's room free. The message must
  // end at least 15 pixels before the counter starts. The percentage is 45.2 MB of 1.5 GB, which
  // is 3%.
  w.display.cancelWidth = 70;
  w.view = {'s', ' '};
  SetStatus(computer.ctx.ui, 'm', "Copying C:\\" + std::string(100, 'p'));
  BeginProgress(computer.ctx.ui, 340, 1'500'000'000);
  computer.ctx.ui.status.progress.filesDone = 12;
  computer.ctx.ui.status.progress.bytesDone = 45'200'000;
  RecordingCanvas canvas = Paint();
  const RecordingCanvas::Text* counter = canvas.Find("12 of 340 files, 45.2 MB of 1.5 GB (3%)");
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->x + canvas.TextWidth(counter->text), 600 - 70);
  const RecordingCanvas::Text& message = canvas.texts.back();
  EXPECT_EQ(message.text.rfind("Copying C:\\ppp", 0), 0u);
  EXPECT_LE(message.x + canvas.TextWidth(message.text), counter->x - 15);

  // After EndProgress, the report is drawn only once the view is idle again. It is right-aligned
  // to the full 600 pixels, with the status message drawn after it.
  EndProgress(computer.ctx.ui, true, false);
  SetStatus(computer.ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  EXPECT_EQ(Paint().texts.size(), 1u);  // no report while the Send's view is up
  w.view = {' ', ' '};
  canvas = Paint();
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_EQ(canvas.texts[0].text.rfind("Sent 12 files (45.2 MB)", 0), 0u) << canvas.texts[0].text;
  EXPECT_EQ(canvas.texts[0].x + canvas.TextWidth(canvas.texts[0].text), 600);
  EXPECT_EQ(canvas.texts[1].text, "FINISHED. Please remove your Transfer Disk");
}

TEST_F(StatusPanePaint, MessagePromptAndCounter) {
  // The 85 bytes kept measure 85 * 7 = 595 pixels on the recording canvas, which fits the
  // 600-pixel line.
  SetStatus(computer.ctx.ui, 'm', std::string(130, 'x'));
  RecordingCanvas canvas = Paint();
  ASSERT_EQ(canvas.texts.size(), 1u);
  // 128 bytes kept; what the 600 pixels cannot hold ends in an ellipsis.
  EXPECT_EQ(canvas.texts[0].text, std::string(82, 'x') + "\xE2\x80\xA6");
  EXPECT_EQ(canvas.texts[0].color, kDarkRed);

  // Mode 'x' with no text paints nothing in the idle view. In the review view it draws the arrow
  // at x 2, 27 wide, and the prompt at 2 + 27 + 7 = 36.
  SetStatus(computer.ctx.ui, 'x', "");  // the prompt only while a list waits for review
  EXPECT_TRUE(Paint().texts.empty());
  w.view = {'s', 'd'};
  canvas = Paint();
  ASSERT_EQ(canvas.pictures.size(), 1u);
  EXPECT_EQ(canvas.pictures[0].picture, Picture::kSendArrow);
  EXPECT_EQ(canvas.pictures[0].rect.x, 2);
  EXPECT_EQ(canvas.pictures[0].rect.width, 27);
  ASSERT_EQ(canvas.texts.size(), 1u);
  EXPECT_EQ(canvas.texts[0].text, "After reviewing list, click arrow to send files.");
  EXPECT_EQ(canvas.texts[0].x, 2 + 27 + 7);

  // In the idle view with a message, counterText is drawn as a second text at 600 - 56 = 544.
  w.view = {' ', ' '};
  SetStatus(computer.ctx.ui, 'm', "Scanning drive C:");
  computer.ctx.ui.status.counterText = "     987";
  canvas = Paint();
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_EQ(canvas.texts[1].text, "     987");
  EXPECT_EQ(canvas.texts[1].x, 600 - 56);

  // While the scan's counter runs, the old count is not drawn over it: the counter counts too.
  BeginScanProgress(computer.ctx.ui);
  // Once stage progress begins, the folder count is drawn first and the stored counterText is not
  // drawn at all. EndStageProgress closes the stage so no progress is left behind after the test.
  ProgressFolder(computer.ctx.ui, "C:\\Photos", 0);
  computer.ctx.ui.status.counterText = "     987";
  canvas = Paint();
  ASSERT_EQ(canvas.texts.size(), 2u);
  EXPECT_EQ(canvas.texts[0].text, "1 folder found, C:\\Photos");
  EXPECT_EQ(canvas.texts[1].text, "Scanning drive C:");
  EndStageProgress(computer.ctx.ui);
}

class MainWindowCommands : public testing::Test {
 protected:
  CommandOutcome Run(int command) { return RunCommand(computer.ctx, w, command); }
  TestComputer computer;
  MainWindowState w;
};

// About shows one information box. Exit asks to close, and the three help commands give topics 0,
// -1 and 108. An unknown command id returns nothing and shows no box.
TEST_F(MainWindowCommands, AboutHelpAndExit) {
  computer.desktop.Expect("Paxtrel version 1.0.03", Answer::Ok);
  EXPECT_EQ(Run(kCommandAbout).kind, CommandOutcome::Kind::kNone);
  ASSERT_EQ(computer.desktop.shown().size(), 1u);
  EXPECT_EQ(computer.desktop.shown()[0].box.title, "Paxtrel: About");
  EXPECT_EQ(computer.desktop.shown()[0].box.icon, Icon::Information);

  EXPECT_EQ(Run(kCommandExit).kind, CommandOutcome::Kind::kClose);
  struct HelpCase {
    int command, topic;
  } help[] = {{kCommandHelpContents, 0}, {kCommandHelpIndex, -1}, {kCommandItemHelp, 108}};
  for (const HelpCase& h : help) {
    const CommandOutcome out = Run(h.command);
    EXPECT_EQ(out.kind, CommandOutcome::Kind::kShowHelp);
    EXPECT_EQ(out.helpTopic, h.topic);
  }
  EXPECT_EQ(Run(12345).kind, CommandOutcome::Kind::kNone);  // ignored, no box
  EXPECT_EQ(computer.desktop.shown().size(), 1u);
}

// Every command of the Setup menu and the Database command opens the dialog it names, over the
// window's dialog layer; none of them says "not built yet" any more.
TEST_F(MainWindowCommands, MenuCommandsOpenTheirDialogs) {
  // Every dialog must be able to open here, so a transfer drive is bound and saved in the
  // settings, and disk marker 1 is written to it.
  computer.BindDrive('A', 'R');
  LoadSettings(*computer.ctx.files, computer.ctx.ui, computer.ctx.programFolder,
               &computer.ctx.settings, &computer.ctx.driveTable);
  computer.ctx.settings.transferDrive = 'A';
  ASSERT_EQ(SaveSettings(*computer.ctx.files, computer.ctx.ui, computer.ctx.programFolder,
                         computer.ctx.settings),
            1);
  WriteDiskMarker(*computer.ctx.files, computer.ctx.ui, computer.ctx.settings.transferDrive, 1);
  ScriptedDialogs dialogs;
  w.dialogs = &dialogs;
  const struct {
    int command, dialog;
  } cases[] = {
      {kCommandTransferDrive, kTransferDriveDialog}, {kCommandPreferences, kPreferencesDialog},
      {kCommandWorkGroup, kWorkGroupDialog},         {kCommandSendSetup, kSendSetupDialog},
      {kCommandReceiveSetup, kReceiveSetupDialog},   {kCommandDatabase, kDatabaseSetDialog}};
  // Each handler closes its dialog. No expectation left pending proves that the named dialog was
  // opened.
  for (const auto& c : cases) {
    dialogs.Expect(c.dialog, [](ScriptedDialog& d) { d.Close(); });
    EXPECT_EQ(Run(c.command).kind, CommandOutcome::Kind::kNone) << c.command;
    EXPECT_EQ(dialogs.pending(), 0u) << c.command;
  }
  EXPECT_TRUE(computer.desktop.shown().empty());
  // Each of them is an item of the menu bar.
  for (const auto& c : cases) {
    bool found = false;
    for (const MenuColumn& column : MainMenu()) {
      found = found || column.command == c.command;
      for (const MenuEntry& e : column.items) found = found || e.command == c.command;
    }
    EXPECT_TRUE(found) << c.command;
  }
}

// File > Verify Transfer Disks reads the set in the drive and says what it found.
TEST_F(MainWindowCommands, VerifyTransferDisksIsOnTheFileMenu) {
  // The stick holds marker 1, empty set counts and a control file with one unreadable line.
  // Verification must report that line as a single fault.
  const std::string stick = computer.BindDrive('A', 'R');
  computer.ctx.settings.transferDrive = 'A';
  WriteTestFile(stick + "/" + DiskMarkerName(1), "Paxtrel Transfer Disk number 0001\r\n");
  WriteTestFile(stick + "/" + std::string(kCountsFileName), EncodeDiskSetCounts(DiskSetCounts{}));
  WriteTestFile(stick + "/" + ControlFileName(1), "not a record\r\n");
  computer.desktop.ExpectContaining(
      "The Transfer Disk set has 1 fault(s) (1 disk(s), 0 record(s), 0 data file(s) "
      "read):\rTransfer Disk # 1: CONTROL.0001 line 1 is damaged",
      Answer::Ok);
  EXPECT_EQ(Run(kCommandVerifyDisks).kind, CommandOutcome::Kind::kNone);
  EXPECT_EQ(MainMenu()[0].items[0].command, kCommandVerifyDisks);
}

// OK turns into an outcome that asks for the upgrade page, with the box owned by the data pane.
// Cancel returns nothing.
TEST_F(MainWindowCommands, CheckForNewVersionOpensThePageOnOk) {
  w.upgradeUrl = "https://www.example.com/up";
  computer.desktop.Expect(
      "Click OK to check the latest version release of Paxtrel at https://www.example.com/up",
      Answer::Ok);
  CommandOutcome out = Run(kCommandCheckVersion);
  EXPECT_EQ(out.kind, CommandOutcome::Kind::kOpenUrl);
  EXPECT_EQ(out.url, "https://www.example.com/up");
  EXPECT_EQ(computer.desktop.shown()[0].box.owner, Owner::DataPane);
  computer.desktop.Expect(
      "Click OK to check the latest version release of Paxtrel at https://www.example.com/up",
      Answer::Cancel);
  EXPECT_EQ(Run(kCommandCheckVersion).kind, CommandOutcome::Kind::kNone);
}

// While a command runs, new commands are dropped without a box. During the review, Send and
// Receive are refused through the status line in mode 'm' rather than a box, and the list stays
// shown.
TEST_F(MainWindowCommands, DroppedWhileACommandRunsAndRefusedDuringTheReview) {
  w.commandRunning = true;
  Run(kCommandAbout);  // dropped: no box
  EXPECT_TRUE(computer.desktop.shown().empty());
  w.commandRunning = false;

  w.view = {'s', 'd'};
  for (int command : {kCommandSendFiles, kCommandReceiveFiles}) {
    Run(command);
    EXPECT_TRUE(computer.desktop.shown().empty());
    EXPECT_EQ(computer.ctx.ui.status.mode, 'm');
    EXPECT_NE(computer.ctx.ui.status.text.find("click the arrow"), std::string::npos);
    EXPECT_EQ(w.view.listShown, 'd');
  }
}

// NoteListShown is true only on the first call after the list appears. Closing the tip with true
// clears TipWanted. Reloading from blank settings shows that the choice was saved to the file.
TEST_F(MainWindowCommands, TipChoiceSavedWithTheSettings) {
  w.view = {'s', 'd'};
  EXPECT_TRUE(NoteListShown(w));
  EXPECT_FALSE(NoteListShown(w));  // only when it has just come
  EXPECT_TRUE(TipWanted(computer.ctx, w));
  const std::string text = ActionItemsTipText();
  // The marks as the list shows them.
  EXPECT_NE(text.find("Items marked \xBB will be created; Items marked \x9B will be updated; Items "
                      "marked \xD7 will be deleted;"),
            std::string::npos);
  EXPECT_NE(text.find("deleted).\r\rTo edit"), std::string::npos);

  TipClosed(computer.ctx, w, true);
  EXPECT_FALSE(TipWanted(computer.ctx, w));
  computer.ctx.settings = BlankSettings();  // as at the next start
  ASSERT_EQ(LoadSettings(*computer.ctx.files, computer.ctx.ui, computer.ctx.programFolder,
                         &computer.ctx.settings, &computer.ctx.driveTable),
            1);
  EXPECT_TRUE(IsSet(computer.ctx.settings.hideActionItemsTip));
}

// A notification when long work ends while the window is not in front: only for a report the
// work made itself, only after half a minute, never over the window the user looks at.
TEST(Notification, OnlyForLongWorkThatEndedUnseen) {
  // A case should notify only when the work has ended, left a report, changed that report from the
  // one shown before, and the window is not active. Among the shown runs, 31,000 ms notifies and
  // 29,999 ms does not.
  struct Case {
    bool active;
    const char* report;
    const char* before;
    bool windowActive;
    long long ran;
    bool notify;
  };
  const Case cases[] = {
      {false, "Sent 3 files (1.0 MB) on 1 disk in 31 s", "", false, 31'000, true},
      {false, "Sent 3 files (1.0 MB) on 1 disk in 31 s", "", true, 31'000, false},
      {false, "Sent 3 files (1.0 MB) on 1 disk in 29 s", "", false, 29'999, false},
      {true, "", "", false, 60'000, false},   // still running
      {false, "", "", false, 60'000, false},  // a scan or a review: no report of its own
      // The report of an earlier Send, still shown after a command that made none.
      {false, "Sent 1 file (1 byte) on 1 disk in 40 s", "Sent 1 file (1 byte) on 1 disk in 40 s",
       false, 60'000, false},
  };
  for (const Case& c : cases) {
    Progress p;
    p.active = c.active;
    p.report = c.report;
    p.startMilliseconds = 1'000'000;
    EXPECT_EQ(c.notify, WorthNotifying(p, c.before, c.windowActive, 1'000'000 + c.ran))
        << c.report << " active " << c.windowActive << " after " << c.ran;
  }
}

}  // namespace
}  // namespace px
