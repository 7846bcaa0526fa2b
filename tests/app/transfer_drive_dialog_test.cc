/*
 * Tests the Transfer Drive dialog: the drives it lists, how a typed entry becomes a drive letter,
 * and how the chosen drive is dropped from the Source Drives while the dialog is open. Each test
 * saves settings with the fixture's Save, queues a script with dialogs.Expect and calls
 * ShowTransferDriveDialog. The choice is written into pc.ctx.settings at once; OK keeps and saves
 * it, while Cancel or closing the window puts back the values from before.
 */
#include "app/transfer_drive_dialog.h"

#include <gtest/gtest.h>

#include <cstring>

#include "resources/dialogs.h"
#include "settings/settings.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

std::string SourceDrives(const Settings& s) { return std::string(s.sourceDrives, 24); }

struct TransferDriveFixture : ::testing::Test {
  TestComputer pc;
  ScriptedDialogs dialogs;

  // Unlike the setup fixture, the load result is not checked, and the field is padded with blanks
  // before the letters are copied in.
  void Save(char transferDrive, std::string_view sources) {
    LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                 &pc.ctx.driveTable);
    pc.ctx.settings.transferDrive = transferDrive;
    std::memset(pc.ctx.settings.sourceDrives, ' ', 24);
    std::memcpy(pc.ctx.settings.sourceDrives, sources.data(), sources.size());
    ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  }
};

// Only removable and CD-ROM drives are listed, so fixed C is left out; A, bound to the
// removable-medium marker, reads as any medium mounted now. Picking row 2 sets F at once, and OK
// saves it.
TEST_F(TransferDriveFixture, ListsRemovableAndCdRomDrivesWithTheirBindings) {
  pc.BindDriveTo('A', 'R', std::string(kRemovableMedium));
  const std::string c = pc.BindDrive('C', 'F');
  const std::string d = pc.BindDrive('D', 'C');
  const std::string f = pc.BindDrive('F', 'R');
  Save('A', "C");
  dialogs.Expect(kTransferDriveDialog, [&](ScriptedDialog& dialog) {
    EXPECT_EQ((std::vector<std::string>{
                  "A: [Removable media]  any removable medium mounted now (none is mounted)",
                  "D: [CD-ROM drive]  " + d, "F: [Removable media]  " + f}),
              dialog.Rows(kTransferDriveBox));
    EXPECT_EQ("A:", dialog.Shown(kTransferDriveBox));
    dialog.Pick(kTransferDriveBox, 2);
    EXPECT_EQ('F', pc.ctx.settings.transferDrive);
    dialog.Click(kIdOk);
  });
  ShowTransferDriveDialog(pc.ctx, dialogs);
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ('F', pc.ctx.settings.transferDrive);
}

// Each entry is checked against the saved E. Leading blanks are skipped in "  g:"; "3:" and ""
// hold no letter, so E stays. x is the 17th character and falls outside the first 16, while y is
// the 16th and counts. Two non-ASCII bytes before z are passed over.
TEST_F(TransferDriveFixture, TypedTextTakesItsFirstLetterWithinSixteenCharacters) {
  struct Case {
    const char* typed;
    char drive;
  };
  const Case cases[] = {
      {"  g:", 'G'},
      {"3:", 'E'},
      {"", 'E'},
      {"H", 'H'},
      {"0123456789012345x", 'E'},
      {"012345678901234y", 'Y'},
      {"\xC3\xA9z", 'Z'},
  };
  pc.BindDrive('C', 'F');  // no removable drive: an empty list, typing still works
  Save('E', "C");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dialogs.Expect(kTransferDriveDialog, [&](ScriptedDialog& d) {
      EXPECT_TRUE(d.Rows(kTransferDriveBox).empty());
      d.Type(kTransferDriveBox, c.typed);
      EXPECT_EQ(c.drive, pc.ctx.settings.transferDrive);
      d.Click(kIdCancel);
    });
    ShowTransferDriveDialog(pc.ctx, dialogs);
    // Cancel after each entry puts back E, so every case starts from the same drive.
    EXPECT_EQ('E', pc.ctx.settings.transferDrive);
  }
}

// Typing d: makes D the Transfer Drive and removes it from the Source Drives, closing the gap:
// "CDE" becomes "CE". Closing the window puts back both A and "CDE", and Help records its topic.
TEST_F(TransferDriveFixture, ATransferDriveLeavesTheSourceDrivesAndCancelBringsThemBack) {
  Save('A', "CDE");
  dialogs.Expect(kTransferDriveDialog, [&](ScriptedDialog& d) {
    d.Type(kTransferDriveBox, "d:");
    EXPECT_EQ('D', pc.ctx.settings.transferDrive);
    EXPECT_EQ("CE" + std::string(22, ' '), SourceDrives(pc.ctx.settings));
    d.Click(kTransferDriveHelp);
    d.Close();
  });
  ShowTransferDriveDialog(pc.ctx, dialogs);
  EXPECT_EQ(std::vector<int>{kTransferDriveHelpTopic}, dialogs.helpTopics());
  EXPECT_EQ('A', pc.ctx.settings.transferDrive);
  EXPECT_EQ("CDE" + std::string(21, ' '), SourceDrives(pc.ctx.settings));
}

}  // namespace
}  // namespace px
