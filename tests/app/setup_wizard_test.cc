/*
 * Runs the setup wizard of a first start against scripted message boxes and dialogs, then checks
 * what it leaves on disk. Each test queues, in the order the wizard shows them, the expected boxes
 * on pc.desktop and the dialogs on dialogs, then calls RunSetupWizard. The wizard reads
 * pc.ctx.settingsLoadResult, which each test sets from LoadSettings beforehand: 0 for a missing
 * setup.dat, -1 for a damaged one and 1 for a good one. The tests cover a complete run, a run
 * after a damaged setup.dat and leaving at the database question.
 */
#include "app/setup_wizard.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/system_info.h"
#include "resources/dialogs.h"
#include "settings/settings.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

void Ok(ScriptedDialog& d) { d.Click(kIdOk); }
void Cancel(ScriptedDialog& d) { d.Click(kIdCancel); }

// A new computer: Transfer Drive A (an empty stick), a Source Drive C with a few files, and a
// program folder without setup.dat.
struct WizardFixture : ::testing::Test {
  TestComputer pc;
  ScriptedDialogs dialogs;
  // Members are set up in declaration order, so the stick is bound as A before the source as C,
  // and both exist before SetUp writes the files.
  std::string stick = pc.BindDrive('A', 'R');
  std::string source = pc.BindDrive('C', 'F');
  std::string program = pc.ctx.programFolder;

  void SetUp() override {
    WriteTestFile(source + "/Docs/letter.txt", "Dear Ann");
    WriteTestFile(source + "/Docs/Plans/house.txt", "two floors");
  }
  // Returns the i-th message box shown so far, counting every box since the computer was made;
  // at() throws if fewer were shown.
  const ScriptedDesktop::Shown& Box(size_t i) { return pc.desktop.shown().at(i); }
};

TEST_F(WizardFixture, AFirstStartLeadsThroughEverySettingAndBuildsTheFirstDatabase) {
  pc.ctx.settingsLoadResult = LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                           &pc.ctx.settings, &pc.ctx.driveTable);
  ASSERT_EQ(0, pc.ctx.settingsLoadResult);
  pc.desktop.ExpectContaining("Thanks for trying Paxtrel!\r\rPaxtrel will now guide you",
                              Answer::Ok);
  dialogs.Expect(kTransferDriveDialog, [](ScriptedDialog& d) {
    EXPECT_EQ("A:", d.Shown(kTransferDriveBox));
    d.Click(kIdOk);
  });
  pc.desktop.ExpectContaining("In the next step Paxtrel will ask you to insert your Transfer Disk.",
                              Answer::Ok);
  pc.desktop.ExpectContaining("Please insert the \"Paxtrel Transfer Disk # 1\" in drive A:",
                              Answer::Ok);
  dialogs.Expect(kWorkGroupDialog, [](ScriptedDialog& d) {
    d.Pick(kWorkGroupSizeList, 1);
    d.Click(kIdOk);
  });
  dialogs.Expect(kPreferencesDialog, Ok);
  dialogs.Expect(kSendSetupDialog, [](ScriptedDialog& d) {
    // Box 1 is C because A, the Transfer Drive, takes box 0; C is checked without a click, so the
    // wizard preselects it.
    EXPECT_TRUE(d.Checked(kSendDriveBoxes[1]));  // C:, after A:
    d.Click(kIdOk);
  });
  dialogs.Expect(kReceiveSetupDialog, Ok);
  pc.desktop.ExpectContaining("Paxtrel will now search the Source Drive(s) you have selected",
                              Answer::Ok);
  pc.desktop.ExpectContaining("The setup process is complete.", Answer::Ok);

  EXPECT_EQ(WizardResult::kDone, RunSetupWizard(pc.ctx, dialogs));

  // Box 0 is the greeting, box 1 the notice about the Transfer Disk, box 2 the request to insert
  // it, box 3 the database question and box 4 the closing text.
  EXPECT_EQ("Paxtrel", Box(0).box.title);  // a greeting, not an error
  EXPECT_EQ(Icon::Information, Box(0).box.icon);
  EXPECT_EQ(Owner::DataPane, Box(0).box.owner);
  EXPECT_EQ(
      "In the next step Paxtrel will ask you to insert your Transfer Disk.\r\rIf this is the "
      "first computer you are setting up for Paxtrel: Please label a blank, FORMATTED, disk "
      "\"Paxtrel Transfer Disk # 1\" and use it as your Transfer Disk.\r\rIf you are setting up "
      "an additional computer for Paxtrel: Be sure to use the same disk you used when setting up "
      "the previous computer(s).",
      Box(1).box.text);
  EXPECT_EQ(Icon::Exclamation, Box(1).box.icon);
  // Box 3 is the database question, which offers Cancel as well as OK.
  EXPECT_EQ(Buttons::OkCancel, Box(3).box.buttons);
  EXPECT_EQ(
      "The setup process is complete.\r\rThere are two large icons in the main window. The next "
      "time you open Paxtrel click the left icon (with green arrow) to Receive Files from the "
      "other computer(s) in your Work Group via the Transfer Disk, or, click the right icon (with "
      "blue arrow) to Send Files from this computer to the other computer(s) in your Work Group "
      "via the Transfer Disk.\r\rTo keep your computer files properly synchronized: Receive Files "
      "each time you begin work on a computer and Send Files each time you end. Take your "
      "Transfer Disk(s) with you so they will be available when you begin work on a different "
      "computer.",
      Box(4).box.text);

  // What it leaves: the settings, both lists, the Work Group on disk 1, the first database set.
  pc.ctx.settingsLoadResult = LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                           &pc.ctx.settings, &pc.ctx.driveTable);
  // A result of 1 shows the wizard wrote a setup.dat that loads whole.
  ASSERT_EQ(1, pc.ctx.settingsLoadResult);
  EXPECT_EQ(10, pc.ctx.settings.versionMajorMinor);
  EXPECT_EQ(3, pc.ctx.settings.versionRelease);
  EXPECT_EQ('A', pc.ctx.settings.transferDrive);
  EXPECT_EQ(1, pc.ctx.settings.computerId);
  EXPECT_EQ("C", std::string(pc.ctx.settings.sourceDrives, 1));
  EXPECT_NE("", ReadTestFile(program + "/TXexcl.dat"));
  EXPECT_NE("", ReadTestFile(program + "/RXexcl.dat"));
  // The expected names file holds the host name behind "2 " on its first line, then "1", then one
  // "0" line for each of slots 3 to 32, and the same bytes must be on the stick under DATA.
  std::string names = "2 " + ReadHostName(31) + "\r\n1\r\n";
  for (int slot = 3; slot <= 32; ++slot) names += "0\r\n";
  EXPECT_EQ(names, ReadTestFile(program + "/px_names.dat"));
  EXPECT_EQ(names, ReadTestFile(stick + "/DATA/px_names.dat"));
  EXPECT_TRUE(TestFileExists(stick + "/px_diskID.0001"));
  const std::string database = ReadTestFile(program + "/PX_DATABASE.dat");
  // Three records of 21 bytes each, 19 characters and CRLF; only the first set is labelled, so its
  // last character is not blank, while the other two lines stay all blanks.
  ASSERT_EQ(3u * 21, database.size());
  EXPECT_NE(' ', database[18]) << "set 1 labelled with the scan's time";
  EXPECT_EQ(std::string(19, ' ') + "\r\n" + std::string(19, ' ') + "\r\n", database.substr(21));
  // The scan of C is written to FILELIST.C, so a file from SetUp must be listed there.
  EXPECT_NE(std::string::npos, ReadTestFile(program + "/FILELIST.C").find("letter.txt"));

  // The next start shows nothing.
  const size_t boxes = pc.desktop.shown().size();
  // With setup.dat now loading as 1, a second run shows no box at all.
  EXPECT_EQ(WizardResult::kDone, RunSetupWizard(pc.ctx, dialogs));
  EXPECT_EQ(boxes, pc.desktop.shown().size());
}

// Five bytes are too few for setup.dat, so loading shows an end-of-file error, answered Cancel,
// and returns -1. The wizard then says the file is corrupted and goes through every dialog, but
// shows no database question, so no database or file list is written.
TEST_F(WizardFixture, ADamagedSetupFileGoesThroughTheDialogsButKeepsTheDatabase) {
  WriteTestFile(program + "/setup.dat", "short");
  pc.desktop.ExpectContaining("End-of-file during read.", Answer::Cancel);
  pc.ctx.settingsLoadResult = LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                           &pc.ctx.settings, &pc.ctx.driveTable);
  ASSERT_EQ(-1, pc.ctx.settingsLoadResult);
  pc.desktop.ExpectContaining("The setup file has become corrupted.\r\rPaxtrel will now guide you",
                              Answer::Ok);
  dialogs.Expect(kTransferDriveDialog, Ok);  // setup.dat is whole again from here on
  pc.desktop.ExpectContaining("In the next step", Answer::Ok);
  pc.desktop.ExpectContaining("Please insert the \"Paxtrel Transfer Disk # 1\"", Answer::Ok);
  dialogs.Expect(kWorkGroupDialog, Ok);
  dialogs.Expect(kPreferencesDialog, Cancel);
  dialogs.Expect(kSendSetupDialog, Cancel);
  dialogs.Expect(kReceiveSetupDialog, Cancel);

  EXPECT_EQ(WizardResult::kDone, RunSetupWizard(pc.ctx, dialogs));
  // Box 0 is the end-of-file error from loading; box 1, the corrupted-file message, carries the
  // exclamation icon rather than the greeting's information icon.
  EXPECT_EQ(Icon::Exclamation, pc.desktop.shown().at(1).box.icon);
  EXPECT_FALSE(TestFileExists(program + "/PX_DATABASE.dat"));
  EXPECT_FALSE(TestFileExists(program + "/FILELIST.C"));
}

TEST_F(WizardFixture, LeavingAtTheDatabaseQuestionAsksFirst) {
  pc.ctx.settingsLoadResult = LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder,
                                           &pc.ctx.settings, &pc.ctx.driveTable);
  pc.desktop.ExpectContaining("Thanks for trying Paxtrel!", Answer::Ok);
  dialogs.Expect(kTransferDriveDialog, Cancel);
  pc.desktop.ExpectContaining("In the next step", Answer::Ok);
  pc.desktop.ExpectContaining("Please insert the \"Paxtrel Transfer Disk # 1\"", Answer::Ok);
  dialogs.Expect(kWorkGroupDialog, Ok);
  dialogs.Expect(kPreferencesDialog, Cancel);
  dialogs.Expect(kSendSetupDialog, Cancel);
  dialogs.Expect(kReceiveSetupDialog, Cancel);
  const char* question =
      "Paxtrel will now search the Source Drive(s) you have selected and build "
      "a database of folders and files. This may take several minutes. No "
      "changes will being made to your files or folders.";
  const char* leave = "The setup process is not complete. Are you sure you want to exit Paxtrel?";
  // Cancel at the question asks whether to leave; No goes back to the same question, and Yes after
  // the second Cancel ends the wizard with kExit.
  pc.desktop.ExpectContaining(question, Answer::Cancel);
  pc.desktop.ExpectContaining(leave, Answer::No);
  pc.desktop.ExpectContaining(question, Answer::Cancel);
  pc.desktop.ExpectContaining(leave, Answer::Yes);

  EXPECT_EQ(WizardResult::kExit, RunSetupWizard(pc.ctx, dialogs));
  const MessageBox& last = pc.desktop.shown().back().box;
  EXPECT_EQ(Buttons::YesNo, last.buttons);
  // The second button, No, is the default, so pressing Enter does not leave.
  EXPECT_EQ(2, last.defaultButton);
  EXPECT_FALSE(TestFileExists(program + "/PX_DATABASE.dat"));
  EXPECT_FALSE(TestFileExists(program + "/setup.dat")) << "nothing was left with OK";
}

}  // namespace
}  // namespace px
