/*
 * Drives the Send and Receive setup dialogs through scripted clicks on a TestComputer and checks
 * what they show, how they change the shared settings while open, and what survives OK, Cancel or
 * a closed window. Each test binds drives, writes setup.dat through the fixture's Save, queues a
 * script with dialogs.Expect and then calls ShowSendSetup or ShowReceiveSetup, which runs that
 * script against the dialog. Settings are read back with LoadSettings to tell what was saved from
 * what was only changed in memory. The list files TXexcl.dat and RXexcl.dat are compared byte for
 * byte, including when opening one fails.
 */
#include "app/setup_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/list_editor.h"
#include "core/messages.h"
#include "lists/exclusions.h"
#include "resources/dialogs.h"
#include "settings/settings.h"
#include "support/faulty_files.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

// Copies all 24 bytes, padding included, so expectations must spell out the trailing blanks, as in
// "CD" plus 22 spaces.
std::string SourceDrives(const Settings& s) { return std::string(s.sourceDrives, 24); }

// Blanks the whole field first so that letters from an earlier, longer value cannot remain behind
// the new ones.
void SetSourceDrives(Settings& s, std::string_view letters) {
  std::memset(s.sourceDrives, ' ', sizeof s.sourceDrives);
  std::memcpy(s.sourceDrives, letters.data(), letters.size());
}

// A computer with setup.dat written from its current settings.
struct SetupFixture : ::testing::Test {
  TestComputer pc;
  ScriptedDialogs dialogs;

  // Reads letter and type pairs three characters apart; for "AR CF" it binds A as R at i = 0 and C
  // as F at i = 3, and stops at i = 6. The i + 1 test lets the last pair stand without a trailing
  // space.
  void BindDrives(std::string_view lettersAndTypes) {  // "AR CF DC ER"
    for (size_t i = 0; i + 1 < lettersAndTypes.size(); i += 3) {
      pc.BindDrive(lettersAndTypes[i], lettersAndTypes[i + 1]);
    }
  }
  // Expects LoadSettings to return 0, which here means no setup.dat exists yet, so each test calls
  // Save once, before any other save.
  void Save(char transferDrive, std::string_view sources) {
    ASSERT_EQ(0, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                              &pc.ctx.driveTable));
    pc.ctx.settings.transferDrive = transferDrive;
    SetSourceDrives(pc.ctx.settings, sources);
    ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  }
  std::string ListFile(const char* name) { return pc.ctx.programFolder + "/" + name; }
};

// With four drives every one gets a box, removable A and CD-ROM D included; E is shown but
// disabled because it is the Transfer Drive, and only C, the saved Source Drive, is checked.
TEST_F(SetupFixture, DriveBoxesShowQualifyingDrivesAndKeepTheTransferDriveOut) {
  BindDrives("AR CF DC ER");
  Save('E', "C");
  // Each box shows its letter with the folder it stands for.
  const std::string captions[] = {"A:  " + pc.Path("drives/A"), "C:  " + pc.Path("drives/C"),
                                  "D:  " + pc.Path("drives/D"), "E:  " + pc.Path("drives/E")};
  dialogs.Expect(kSendSetupDialog, [&](ScriptedDialog& d) {
    for (int i = 0; i < 24; ++i) {
      const int box = kSendDriveBoxes[i];
      SCOPED_TRACE(box);
      EXPECT_EQ(i < 4 ? captions[i] : "", d.Shown(box));
      EXPECT_EQ(i < 3, d.Enabled(box));  // E: is the Transfer Drive; empty boxes stay disabled
      EXPECT_EQ(i == 1, d.Checked(box));
    }
    d.Click(kIdCancel);
  });
  ShowSendSetup(pc.ctx, dialogs);
}

// The Receive list maps folders by letter: the dialog shows where each letter is, a removable
// letter the medium mounted now or that there is none.
TEST_F(SetupFixture, ReceiveSetupShowsTheLettersWithTheirFolders) {
  // A is bound to the removable-medium marker with nothing mounted, so its place reads "(no
  // removable medium)" instead of a folder; the places are joined by four spaces.
  pc.BindDriveTo('A', 'R', std::string(kRemovableMedium));
  BindDrives("CF DF");
  Save('A', "C");
  dialogs.Expect(kReceiveSetupDialog, [&](ScriptedDialog& d) {
    EXPECT_EQ("A:  (no removable medium)    C:  " + pc.Path("drives/C") +
                  "    D:  " + pc.Path("drives/D"),
              d.Shown(kReceiveDrivePlaces));
    d.Click(kIdCancel);
  });
  ShowReceiveSetup(pc.ctx, dialogs);
}

TEST_F(SetupFixture, ClickingDriveBoxesRebuildsSourceDrivesInBoxOrderAndOkSavesThem) {
  BindDrives("CF DF EF");
  Save('A', "");
  dialogs.Expect(kSendSetupDialog, [&](ScriptedDialog& d) {
    d.Click(kSendDriveBoxes[0]);  // C:
    d.Click(kSendDriveBoxes[1]);  // D:
    // Clicking C then D appends the letters in box order; clicking C again drops it and closes the
    // gap, leaving "D", and E then follows as "DE".
    EXPECT_EQ("CD" + std::string(22, ' '), SourceDrives(pc.ctx.settings));
    d.Click(kSendDriveBoxes[0]);
    EXPECT_EQ("D" + std::string(23, ' '), SourceDrives(pc.ctx.settings));
    d.Click(kSendDriveBoxes[2]);
    d.Click(kIdOk);
  });
  ShowSendSetup(pc.ctx, dialogs);
  // Reloading from disk proves OK saved the letters rather than only leaving them in memory.
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ("DE" + std::string(22, ' '), SourceDrives(pc.ctx.settings));
}

// Of 25 drives only 22 qualify: A and B are removable and L is a CD-ROM, while network K keeps its
// box. That leaves C to K and M to Y in the 24 boxes; the last two are empty and add nothing to
// the string, as substr(0, 1) of an empty caption is empty.
TEST_F(SetupFixture, WithMoreThan24DrivesOnlyFixedAndNetworkDrivesGetABox) {
  // A and B removable, C to X fixed but for network K and CD-ROM L: 25 drives.
  for (char letter = 'A'; letter <= 'Y'; ++letter) {
    const char type = letter <= 'B' ? 'R' : letter == 'K' ? 'N' : letter == 'L' ? 'C' : 'F';
    pc.BindDrive(letter, type);
  }
  Save('A', "");
  dialogs.Expect(kSendSetupDialog, [](ScriptedDialog& d) {
    std::string shown;
    for (int box : kSendDriveBoxes) shown += d.Shown(box).substr(0, 1);
    EXPECT_EQ("CDEFGHIJKMNOPQRSTUVWXY", shown);
    d.Click(kIdCancel);
  });
  ShowSendSetup(pc.ctx, dialogs);
}

// The member pointer lets one loop clear, check and compare any Flag field of Settings without a
// test per option.
struct OptionCase {
  int dialog;
  int box;
  Flag Settings::*field;
};

TEST_F(SetupFixture, EachOptionBoxShowsAndChangesItsFieldAndOkSavesIt) {
  const OptionCase cases[] = {
      {kSendSetupDialog, kSendReviewList, &Settings::sendReviewList},
      {kSendSetupDialog, kSendAllowFileDeletion, &Settings::sendAllowFileDeletion},
      {kSendSetupDialog, kSendAllowFolderDeletion, &Settings::sendAllowFolderDeletion},
      {kReceiveSetupDialog, kRecvAllowFileDeletion, &Settings::recvAllowFileDeletion},
      {kReceiveSetupDialog, kRecvWarnFileDeletion, &Settings::recvWarnFileDeletion},
      {kReceiveSetupDialog, kRecvAllowFolderDeletion, &Settings::recvAllowFolderDeletion},
      {kReceiveSetupDialog, kRecvWarnFolderDeletion, &Settings::recvWarnFolderDeletion},
      {kReceiveSetupDialog, kRecvWarnNewer, &Settings::recvWarnNewer},
      {kReceiveSetupDialog, kRecvUpdatedToRecycleBin, &Settings::recvUpdatedToRecycleBin},
      {kReceiveSetupDialog, kRecvDeletedToRecycleBin, &Settings::recvDeletedToRecycleBin},
  };
  Save('A', "");
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.box);
    // Clearing the flag and saving before each case makes the box start unchecked, whatever
    // earlier cases left behind.
    pc.ctx.settings.*c.field = kFalse;
    ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
    // Snapshot after the save, so only the clicked field may differ once the dialog's OK is saved
    // and reloaded.
    const Settings before = pc.ctx.settings;
    dialogs.Expect(c.dialog, [&](ScriptedDialog& d) {
      EXPECT_FALSE(d.Checked(c.box));
      d.Click(c.box);
      EXPECT_EQ(kTrue, pc.ctx.settings.*c.field);
      d.Click(kIdOk);
    });
    if (c.dialog == kSendSetupDialog) {
      ShowSendSetup(pc.ctx, dialogs);
    } else {
      ShowReceiveSetup(pc.ctx, dialogs);
    }
    ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                              &pc.ctx.driveTable));
    EXPECT_TRUE(IsSet(pc.ctx.settings.*c.field));
    Settings expected = before;
    expected.*c.field = pc.ctx.settings.*c.field;
    // Compares the raw bytes of the whole struct, so any other field the dialog or the save
    // changed shows up here.
    EXPECT_EQ(0, std::memcmp(&expected, &pc.ctx.settings, sizeof expected)) << "other fields moved";
  }
}

// Cuts the only rule, toggles C and D and the review option, then closes the window rather than
// clicking Cancel; all three must return to what they were.
TEST_F(SetupFixture, CancelRestoresSourceDrivesOptionsAndTheListFile) {
  BindDrives("CF DF");
  Save('A', "C");
  WriteTestFile(ListFile("TXexcl.dat"), "C:\\TEMP\\*.*\r\n");
  dialogs.Expect(kSendSetupDialog, [&](ScriptedDialog& d) {
    d.Click(kSendDriveBoxes[1]);
    d.Click(kSendReviewList);
    d.Select(kSendList, 0);
    d.Click(kSendCut);
    EXPECT_EQ(std::vector<std::string>{kEndOfListRow}, d.Rows(kSendList));
    d.Close();
  });
  ShowSendSetup(pc.ctx, dialogs);
  EXPECT_EQ("C" + std::string(23, ' '), SourceDrives(pc.ctx.settings));
  // The review option was set when saved, so the click cleared it and closing set it back.
  EXPECT_TRUE(IsSet(pc.ctx.settings.sendReviewList));
  EXPECT_EQ("C:\\TEMP\\*.*\r\n", ReadTestFile(ListFile("TXexcl.dat")));
}

// Cancelled or not, the dialog leaves the list it showed: the Send uses those rules, not an
// empty list of its own.
TEST_F(SetupFixture, AMissingListIsWrittenWithTheDefaultsItShows) {
  pc.BindDriveTo('C', 'F', "/");
  Save('A', "");
  const std::vector<std::string> defaults =
      FillDefaultExclusions(*pc.ctx.files, pc.ctx.env, pc.ctx.programFolder);
  dialogs.Expect(kSendSetupDialog, [&](ScriptedDialog& d) { d.Click(kIdCancel); });
  ShowSendSetup(pc.ctx, dialogs);
  std::string expected;
  for (const std::string& line : defaults) expected += line + "\r\n";
  EXPECT_EQ(expected, ReadTestFile(ListFile("TXexcl.dat")));
  ASSERT_EQ(kIoOk,
            OpenExclusionList(pc.ctx.exclusions, *pc.ctx.files, pc.ctx.ui, ListFile("TXexcl.dat")));
  // Once the dialog has written the defaults, a later Send can open the file and query it like any
  // other list.
  EXPECT_EQ(MatchNoList, QueryExclusions(pc.ctx.exclusions, "C:\\lost+found", "a.txt", nullptr));
  ReleaseExclusions(pc.ctx.exclusions);
  // Opening and querying the list leaves the file exactly as the dialog wrote it.
  EXPECT_EQ(expected, ReadTestFile(ListFile("TXexcl.dat")));
}

// The Receive dialog shows the defaults followed by the end-of-list row; Help records its topic
// without ending the dialog, and OK writes only RXexcl.dat, so TXexcl.dat is still absent.
TEST_F(SetupFixture, FirstOkWritesTheDefaultListAndHelpKeepsTheDialogOpen) {
  pc.BindDriveTo('C', 'F', "/");
  Save('A', "");
  const std::vector<std::string> defaults =
      FillDefaultExclusions(*pc.ctx.files, pc.ctx.env, pc.ctx.programFolder);
  ASSERT_FALSE(defaults.empty());
  dialogs.Expect(kReceiveSetupDialog, [&](ScriptedDialog& d) {
    std::vector<std::string> rows = defaults;
    rows.push_back(kEndOfListRow);
    EXPECT_EQ(rows, d.Rows(kReceiveList));
    d.Click(kReceiveSetupHelp);
    EXPECT_FALSE(d.ended());
    d.Click(kIdOk);
  });
  ShowReceiveSetup(pc.ctx, dialogs);
  EXPECT_EQ(std::vector<int>{kReceiveSetupHelpTopic}, dialogs.helpTopics());
  std::string expected;
  for (const std::string& line : defaults) expected += line + "\r\n";
  EXPECT_EQ(expected, ReadTestFile(ListFile("RXexcl.dat")));
  EXPECT_FALSE(TestFileExists(ListFile("TXexcl.dat")));
}

// Every open of TXexcl.dat fails with access denied; the error box is answered Retry and then
// Cancel, so the open is tried twice before the dialog gives up on the list and disables its
// editing controls.
TEST_F(SetupFixture, AListFileThatCannotBeReadIsNeitherEditedNorOverwritten) {
  Save('A', "");
  WriteTestFile(ListFile("TXexcl.dat"), "C:\\KEEP\\*.*\r\n");
  FaultyFileSystem faulty(pc.ctx.files);
  faulty.FailOpen("TXexcl.dat", kIoAccessDenied);
  pc.ctx.files = &faulty;
  const std::string box = IoErrorMessage('R', kIoAccessDenied, ListFile("TXexcl.dat"), kCancelNone);
  pc.desktop.ExpectContaining(box, Answer::Retry);
  pc.desktop.ExpectContaining(box, Answer::Cancel);
  dialogs.Expect(kSendSetupDialog, [&](ScriptedDialog& d) {
    EXPECT_FALSE(d.Enabled(kSendList));
    EXPECT_FALSE(d.Enabled(kSendNew));
    EXPECT_FALSE(d.Enabled(kSendPaste));
    d.Click(kSendReviewList);
    d.Click(kIdOk);
  });
  ShowSendSetup(pc.ctx, dialogs);
  // Clearing the faults first lets the check read the real file, which must still hold the single
  // rule written before.
  faulty.ClearFaults();
  EXPECT_EQ("C:\\KEEP\\*.*\r\n", ReadTestFile(ListFile("TXexcl.dat")));
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  // The review option was set and the click cleared it, so seeing it clear on reload shows OK
  // saved the options even though the list could not be read.
  EXPECT_FALSE(IsSet(pc.ctx.settings.sendReviewList)) << "the options are still saved";
}

}  // namespace
}  // namespace px
