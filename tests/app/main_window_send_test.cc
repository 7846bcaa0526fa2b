// Send Files and Receive Files as the main window runs them: the view each step shows, the list
// held for review until the arrow is clicked, and the first-run wizard at the first paint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "core/status.h"
#include "disks/layout.h"
#include "resources/dialogs.h"
#include "settings/settings.h"
#include "support/scripted_dialogs.h"
#include "transfer/send_fixture.h"

namespace px {
namespace {

// Notes the view at every repaint of the panes, as the user would see it change.
class ViewDesktop : public StickDesktop {
 public:
  void RepaintPanes() override {
    StickDesktop::RepaintPanes();
    if (window == nullptr) return;
    const std::string view{window->view.activity, window->view.listShown};
    if (views.empty() || views.back() != view) views.push_back(view);
  }
  const MainWindowState* window = nullptr;
  std::vector<std::string> views;
};

struct Station {
  Station(const char* name, int id, const std::string& disks) : computer(name, id, disks) {
    // The fixture's own stick desktop, with the views noted.
    desktop.stick = computer.desktop.stick;
    desktop.diskFolder = computer.desktop.diskFolder;
    desktop.window = &w;
    ctx().ui.desktop = &desktop;
    ctx().settings.recvWarnNewer = kFalse;
  }
  Context& ctx() { return computer.pc.ctx; }
  CommandOutcome Run(int command) { return RunCommand(ctx(), w, command); }
  SendingComputer computer;
  ViewDesktop desktop;
  MainWindowState w;
};

TEST(MainWindowSend, ReviewedListSentByTheArrowAndReceivedOnAnotherComputer) {
  TempDir set;
  Station a("pc-a", 1, set.path()), b("pc-b", 2, set.path());
  a.ctx().settings.sendReviewList = kTrue;
  WriteTestFile(a.computer.source + "/Docs/sent.txt", "these bytes travel");
  WriteTestFile(a.computer.source + "/Docs/kept.txt", "unmarked in the review");

  EXPECT_EQ(a.Run(kCommandSendFiles).kind, CommandOutcome::Kind::kNone);
  EXPECT_EQ(a.desktop.views, (std::vector<std::string>{"s ", "sd"}));
  EXPECT_EQ(a.ctx().ui.status.mode, 'x');
  ActionItemTable& t = a.ctx().actionItems;
  ASSERT_TRUE(t.loaded);
  ASSERT_EQ(t.RowCount(), 3u);  // the folder, then its two files in name order
  EXPECT_FALSE(TestFileExists(a.computer.Disk(1) + "/" + ControlFileName(1)));

  // While the list waits, neither command starts again; the arrow sends what is marked.
  a.Run(kCommandReceiveFiles);
  a.Run(kCommandSendFiles);
  EXPECT_EQ(a.w.view.listShown, 'd');
  EXPECT_TRUE(a.desktop.asked.empty());  // no disk touched yet
  // Beside the prompt: what the marked items would write, as the marks change.
  EXPECT_EQ(a.w.reviewEstimate, "(2 files, 40 bytes: about 1 disk)");
  t.rows[2].rowSelected = 's';
  a.Run(kCommandExcludeNow);
  EXPECT_EQ(a.w.reviewEstimate, "(1 file, 18 bytes: about 1 disk)");
  EXPECT_EQ(RunContinueSend(a.ctx(), a.w).kind, CommandOutcome::Kind::kNone);
  EXPECT_EQ(a.desktop.views, (std::vector<std::string>{"s ", "sd", "s ", "  "}));
  EXPECT_EQ(a.ctx().ui.status.text, "FINISHED. Please remove your Transfer Disk");
  EXPECT_FALSE(t.loaded);
  const std::string control = ReadTestFile(a.computer.Disk(1) + "/" + ControlFileName(1));
  EXPECT_NE(control.find("sent.txt"), std::string::npos) << control;
  EXPECT_EQ(control.find("kept.txt"), std::string::npos) << control;
  // A second click on the arrow finds nothing to continue.
  EXPECT_EQ(RunContinueSend(a.ctx(), a.w).kind, CommandOutcome::Kind::kNone);
  EXPECT_EQ(a.desktop.views.size(), 4u);

  EXPECT_EQ(b.Run(kCommandReceiveFiles).kind, CommandOutcome::Kind::kNone);
  EXPECT_EQ(b.desktop.views, (std::vector<std::string>{"r ", "  "}));
  EXPECT_EQ(ReadTestFile(b.computer.source + "/Docs/sent.txt"), "these bytes travel");
  EXPECT_FALSE(TestFileExists(b.computer.source + "/Docs/kept.txt"));
  EXPECT_EQ(b.ctx().ui.status.text, "FINISHED. Please remove your Transfer Disk");
}

TEST(MainWindowSend, WithoutReviewAndWithNothingToSendTheSendRunsToItsEnd) {
  TempDir set;
  Station a("pc-a", 1, set.path());
  a.desktop.Expect("There are no files to transfer.", Answer::Ok);
  a.Run(kCommandSendFiles);
  EXPECT_EQ(a.desktop.views, (std::vector<std::string>{"s ", "  "}));
  EXPECT_EQ(a.ctx().ui.status.text, "FINISHED. Please remove your Transfer Disk");

  WriteTestFile(a.computer.source + "/new.txt", "new");
  a.desktop.views.clear();
  a.Run(kCommandSendFiles);  // sendReviewList is off in the fixture
  EXPECT_EQ(a.desktop.views, (std::vector<std::string>{"s ", "  "}));
  EXPECT_NE(ReadTestFile(a.computer.Disk(1) + "/" + ControlFileName(1)).find("new.txt"),
            std::string::npos);
}

// A new computer whose user leaves the wizard at its database question: the window closes and
// the switch of the command line is not acted on.
TEST(MainWindowStartup, WizardFirstAndItsExitQuestionClosesTheWindow) {
  TestComputer pc;
  pc.BindDrive('A', 'R');
  pc.BindDrive('C', 'F');
  pc.ctx.settingsLoadResult = LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                           &pc.ctx.settings, &pc.ctx.driveTable);
  ASSERT_EQ(pc.ctx.settingsLoadResult, 0);
  ScriptedDialogs dialogs;
  MainWindowState w;
  w.dialogs = &dialogs;
  const auto cancel = [](ScriptedDialog& d) { d.Click(kIdCancel); };
  pc.desktop.ExpectContaining("Thanks for trying Paxtrel!", Answer::Ok);
  dialogs.Expect(kTransferDriveDialog, cancel);
  pc.desktop.ExpectContaining("In the next step", Answer::Ok);
  pc.desktop.ExpectContaining("Please insert the \"Paxtrel Transfer Disk # 1\"", Answer::Ok);
  dialogs.Expect(kWorkGroupDialog, [](ScriptedDialog& d) { d.Click(kIdOk); });
  dialogs.Expect(kPreferencesDialog, cancel);
  dialogs.Expect(kSendSetupDialog, cancel);
  dialogs.Expect(kReceiveSetupDialog, cancel);
  pc.desktop.ExpectContaining("will now search the Source Drive(s)", Answer::Cancel);
  pc.desktop.ExpectContaining("Are you sure you want to exit Paxtrel?", Answer::Yes);

  EXPECT_EQ(RunStartup(pc.ctx, w, "/s").kind, CommandOutcome::Kind::kClose);
  EXPECT_EQ(w.view.activity, ' ');
  EXPECT_FALSE(w.commandRunning);

  // The next start with settings read: no wizard, and an unknown switch does nothing.
  pc.ctx.settingsLoadResult = 1;
  const size_t boxes = pc.desktop.shown().size();
  EXPECT_EQ(RunStartup(pc.ctx, w, "-s").kind, CommandOutcome::Kind::kNone);
  EXPECT_EQ(pc.desktop.shown().size(), boxes);
  EXPECT_TRUE(dialogs.opened().size() == 5u);
}

}  // namespace
}  // namespace px
