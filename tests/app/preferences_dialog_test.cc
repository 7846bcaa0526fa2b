/*
 * Tests the Preferences dialog and the work group size dialog by scripting each dialog's user on a
 * test computer whose Transfer Drive A holds Transfer Disk # 1. Each test writes a px_names.dat
 * table and queues any expected message boxes. It then runs the dialog and checks the live
 * settings inside the script. Afterwards it checks the saved settings and both copies of the names
 * table: the program folder copy and the one under the disk's DATA folder. In the table a line "2
 * NAME" is an assigned slot, "1" an open slot and "0" a slot outside the group.
 */
#include "app/preferences_dialog.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/configure_work_group_dialog.h"
#include "core/text.h"
#include "disks/disk_prompt.h"
#include "disks/work_group_names.h"
#include "platform/registry.h"
#include "platform/system_info.h"
#include "resources/dialogs.h"
#include "settings/registry_settings.h"
#include "settings/settings.h"
#include "support/scripted_dialogs.h"
#include "support/test_computer.h"

namespace px {
namespace {

std::string Name(const Settings& s) {
  // Views the whole fixed-size computerName array and trims its right end, so a stored name
  // shorter than the array compares equal to plain text.
  return std::string(TrimRight(std::string_view(s.computerName, sizeof s.computerName)));
}

// A computer whose Transfer Drive A holds Transfer Disk # 1, with setup.dat saved.
struct PreferencesFixture : ::testing::Test {
  TestComputer pc;
  ScriptedDialogs dialogs;
  // Initialized after pc because members are built in declaration order; BindDrive needs the test
  // computer to exist. DiskNames reads the table below this path.
  std::string disk = pc.BindDrive('A', 'R');
  // The name the dialog offers when it assigns a slot itself, as checked by the tests that expect
  // "2 " + host in the table.
  std::string host = ReadHostName(31);

  // Settings are loaded before the transfer drive is set, so the saved file holds defaults plus
  // drive A. The disk marker then makes drive A hold Transfer Disk # 1, which is why saving the
  // names table also updates DiskNames().
  void SetUp() override {
    LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                 &pc.ctx.driveTable);
    pc.ctx.settings.transferDrive = 'A';
    ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
    WriteDiskMarker(*pc.ctx.files, pc.ctx.ui, pc.ctx.settings.transferDrive, 1);
  }
  // Both copies of px_names.dat hold `lines` (one per slot from slot 1, then "0" lines).
  void WriteNames(std::vector<std::string> lines) {
    while (lines.size() < 32) lines.push_back("0");
    // Pads to 32 slots with "0" and ends every line with CR LF, so a short list such as {"1"}
    // becomes "1\r\n" followed by 31 "0\r\n" lines.
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    WriteTestFile(pc.ctx.programFolder + "/px_names.dat", text);
  }
  std::string LocalNames() { return ReadTestFile(pc.ctx.programFolder + "/px_names.dat"); }
  std::string DiskNames() { return ReadTestFile(disk + "/DATA/px_names.dat"); }
  // Builds exactly the text WriteNames writes, so an expected table compares byte for byte with
  // LocalNames() or DiskNames().
  static std::string NamesFile(std::vector<std::string> lines) {
    while (lines.size() < 32) lines.push_back("0");
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
  }
  // The script is queued before ShowPreferences opens the dialog; it runs while the dialog is
  // open, so checks of pc.ctx.settings inside it see the dialog's live changes.
  void Run(std::function<void(ScriptedDialog&)> user) {
    dialogs.Expect(kPreferencesDialog, std::move(user));
    ShowPreferences(pc.ctx, dialogs);
  }
};

// Slots 1 and 2 are taken and slot 3 is open, so an unassigned computer gets id 3 on opening. The
// close box acts as Cancel: the id returns to 0, slot 3 is open again and the file is untouched.
TEST_F(PreferencesFixture, AnUnassignedComputerTakesTheFirstFreeSlotAndCancelUndoesIt) {
  WriteNames({"2 DESKTOP", "2 LAPTOP", "1"});
  Run([&](ScriptedDialog& d) {
    EXPECT_EQ(3, pc.ctx.settings.computerId);
    EXPECT_TRUE(IsSet(pc.ctx.settings.idAutoAssigned));
    EXPECT_EQ("This is computer # 3", d.Shown(kWorkGroupStatusLine));
    EXPECT_EQ("3", d.Shown(kWorkGroupIdList));
    EXPECT_EQ(host, d.Shown(kWorkGroupName));
    EXPECT_TRUE(d.Enabled(kWorkGroupName));
    d.Close();
  });
  EXPECT_EQ(0, pc.ctx.settings.computerId);
  EXPECT_EQ(kSlotOpen, pc.ctx.workGroup.computerStatus[3]);
  EXPECT_EQ(NamesFile({"2 DESKTOP", "2 LAPTOP", "1"}), LocalNames());
}

// With all 32 slots assigned there is no slot to take, so a Stop box reports the error. The dialog
// then opens with no id picked (-1) and an empty, disabled name box.
TEST_F(PreferencesFixture, AFullWorkGroupShowsTheComputerIdErrorAndOpensUnassigned) {
  std::vector<std::string> all;
  for (int id = 1; id <= 32; ++id) all.push_back("2 PC" + std::to_string(id));
  WriteNames(all);
  pc.desktop.ExpectContaining("This workgroup already has the maximum number of computers",
                              Answer::Ok);
  Run([&](ScriptedDialog& d) {
    EXPECT_EQ("This computer is unassigned", d.Shown(kWorkGroupStatusLine));
    EXPECT_EQ(-1, d.Picked(kWorkGroupIdList));
    EXPECT_EQ("", d.Shown(kWorkGroupName));
    EXPECT_FALSE(d.Enabled(kWorkGroupName));
    d.Click(kIdCancel);
  });
  ASSERT_EQ(1u, pc.desktop.shown().size());
  EXPECT_EQ("Paxtrel: Computer ID error", pc.desktop.shown()[0].box.title);
  EXPECT_EQ(Icon::Stop, pc.desktop.shown()[0].box.icon);
}

TEST_F(PreferencesFixture, FontChoicesShowTheMessageOnlyWhenTheSizeChanged) {
  struct Case {
    int32_t stored;
    std::vector<int> clicks;
    int32_t saved;
    bool message;
  };
  // Stored divisors map 20 to Extra Large, 33 to Medium, 43 to Small and 56 to Extra Small. Large
  // then Medium ends back at 33, so no message is shown. A stored 7 opens as Medium and saves 33,
  // which counts as a change.
  const Case cases[] = {
      {33, {}, 33, false},
      {33, {kFontLarge, kFontMedium}, 33, false},
      {33, {kFontExtraLarge}, 20, true},
      {56, {kFontSmall}, 43, true},
      {7, {}, 33, true},  // a stored value that is none of the five becomes Medium
  };
  WriteNames({"2 ME"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    pc.ctx.settings.computerId = 1;
    pc.ctx.settings.fontDivisor = c.stored;
    // Saved each round so the dialog starts from this case's stored value, and so the reload below
    // shows what OK wrote rather than the previous round's value.
    ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
    if (c.message) {
      pc.desktop.ExpectContaining("The new font size will take effect next time you run Paxtrel",
                                  Answer::Ok);
    }
    // The desktop keeps its shown boxes across rounds, so each round counts only the boxes it
    // adds.
    const size_t shownBefore = pc.desktop.shown().size();
    Run([&](ScriptedDialog& d) {
      // Only 20 and 56 of the stored cases are checked as themselves; 33 and the unknown 7 both
      // open with Medium checked.
      const int checked = c.stored == 20   ? kFontExtraLarge
                          : c.stored == 56 ? kFontExtraSmall
                                           : kFontMedium;
      for (int id : {kFontExtraLarge, kFontLarge, kFontMedium, kFontSmall, kFontExtraSmall}) {
        EXPECT_EQ(id == checked, d.Checked(id)) << id;
      }
      for (int id : c.clicks) d.Click(id);
      d.Click(kIdOk);
    });
    EXPECT_EQ(shownBefore + (c.message ? 1 : 0), pc.desktop.shown().size());
    ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                              &pc.ctx.driveTable));
    EXPECT_EQ(c.saved, pc.ctx.settings.fontDivisor);
  }
}

// A one-slot group with slot 1 open: the computer takes slot 1, and OK writes "2 " + host to both
// copies of the table. The reminder box changes the setting at once, not only on OK.
TEST_F(PreferencesFixture, OkSavesTheSettingsTheNamesAndTheReminderSettingEvenUnchanged) {
  WriteNames({"1"});
  Run([&](ScriptedDialog& d) {
    EXPECT_FALSE(d.Checked(kReminders));
    d.Click(kReminders);
    EXPECT_TRUE(IsSet(pc.ctx.settings.remindersOn));
    d.Click(kPreferencesHelp);
    d.Click(kIdOk);
  });
  EXPECT_EQ(std::vector<int>{kPreferencesHelpTopic}, dialogs.helpTopics());
  EXPECT_TRUE(pc.ctx.registry->KeyExists(kRemindersKey));
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ(1, pc.ctx.settings.computerId);
  EXPECT_TRUE(IsSet(pc.ctx.settings.remindersOn));
  EXPECT_EQ(NamesFile({"2 " + host}), LocalNames());
  EXPECT_EQ(LocalNames(), DiskNames()) << "the table goes to Transfer Disk # 1";

  // Two clicks on the reminder box leave no net change, yet OK still leaves the reminders key in
  // the registry.
  Run([&](ScriptedDialog& d) {  // no change at all
    d.Click(kReminders);
    d.Click(kReminders);
    d.Click(kIdOk);
  });
  EXPECT_TRUE(pc.ctx.registry->KeyExists(kRemindersKey));
}

// Hidden files: off on a new computer, the box shows the setting, OK keeps a change and Cancel
// throws it away.
TEST_F(PreferencesFixture, TheHiddenFilesBoxShowsAndChangesTheSetting) {
  WriteNames({"1"});
  Run([&](ScriptedDialog& d) {
    EXPECT_FALSE(d.Checked(kSendHiddenFiles));
    d.Click(kSendHiddenFiles);
    d.Click(kIdOk);
  });
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_TRUE(IsSet(pc.ctx.settings.sendHiddenFiles));
  Run([&](ScriptedDialog& d) {
    EXPECT_TRUE(d.Checked(kSendHiddenFiles));
    d.Click(kSendHiddenFiles);
    d.Click(kIdCancel);
  });
  // Cancel leaves the reloaded value in place, so the unchecking done in the dialog is dropped.
  EXPECT_TRUE(IsSet(pc.ctx.settings.sendHiddenFiles));
}

// List rows are zero-based: row 1 is slot 2 (open, empty and editable), row 2 is slot 3 ("0",
// shown as "(unassigned)" and disabled), row 3 is slot 4, and row 0 is this computer's slot 1.
TEST_F(PreferencesFixture, PickingAnIdShowsItsSlot) {
  WriteNames({"2 ME", "1", "0", "2 OTHER"});
  pc.ctx.settings.computerId = 1;
  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  Run([&](ScriptedDialog& d) {
    struct Case {
      int row;
      std::string name;
      bool enabled;
    };
    for (const Case& c : {Case{1, "", true}, Case{2, "(unassigned)", false}, Case{3, "OTHER", true},
                          Case{0, "ME", true}}) {
      d.Pick(kWorkGroupIdList, c.row);
      EXPECT_EQ(c.name, d.Shown(kWorkGroupName)) << c.row;
      EXPECT_EQ(c.enabled, d.Enabled(kWorkGroupName)) << c.row;
    }
    d.Click(kIdCancel);
  });
}

// This computer is slot 2. Row 2 picks slot 3, which is taken, so Assign asks first; the answer No
// keeps id 2. Row 4 picks open slot 5, which is taken without a question and keeps the name MINE.
// Slot 2 is written as "0" in both copies.
TEST_F(PreferencesFixture, AssignAsksOnlyForATakenSlotAndCarriesTheNameAlong) {
  WriteNames({"0", "2 MINE", "2 THEIRS", "0", "1"});
  pc.ctx.settings.computerId = 2;
  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  pc.desktop.ExpectContaining(
      "Are you sure you want to remove computer number 3 from the work group and "
      "replace it with this computer?",
      Answer::No);
  Run([&](ScriptedDialog& d) {
    d.Pick(kWorkGroupIdList, 2);
    d.Click(kWorkGroupAssign);
    EXPECT_EQ(2, pc.ctx.settings.computerId);
    d.Pick(kWorkGroupIdList, 4);  // slot 5 is open: no question
    d.Click(kWorkGroupAssign);
    EXPECT_EQ(5, pc.ctx.settings.computerId);
    EXPECT_EQ("This is computer # 5", d.Shown(kWorkGroupStatusLine));
    EXPECT_EQ("MINE", d.Shown(kWorkGroupName));
    d.Click(kIdOk);
  });
  EXPECT_EQ(NamesFile({"0", "0", "2 THEIRS", "0", "2 MINE"}), LocalNames());
  EXPECT_EQ(NamesFile({"0", "0", "2 THEIRS", "0", "2 MINE"}), DiskNames());
}

// A Yes removes this computer's own slot: its id becomes 0, its name is cleared and the slot is
// written as "0".
TEST_F(PreferencesFixture, DeletingThisComputersSlotLeavesItUnassigned) {
  WriteNames({"2 ME", "2 OTHER"});
  pc.ctx.settings.computerId = 1;
  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  pc.desktop.ExpectContaining(
      "Are you sure you want to remove computer number 1 from the work group?", Answer::Yes);
  Run([&](ScriptedDialog& d) {
    d.Click(kWorkGroupDelete);
    EXPECT_EQ("This is computer is unassigned", d.Shown(kWorkGroupStatusLine));
    EXPECT_EQ("(unassigned)", d.Shown(kWorkGroupName));
    EXPECT_FALSE(d.Enabled(kWorkGroupName));
    EXPECT_EQ(0, pc.ctx.settings.computerId);
    EXPECT_EQ("", Name(pc.ctx.settings));
    d.Click(kIdOk);
  });
  EXPECT_EQ(NamesFile({"0", "2 OTHER"}), LocalNames());
}

TEST_F(PreferencesFixture, TypedNamesAreTrimmedCutAndRefusedWhenTheFileCannotHoldThem) {
  WriteNames({"2 ME", "2 OTHER"});
  pc.ctx.settings.computerId = 1;
  ASSERT_EQ(1, SaveSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, pc.ctx.settings));
  pc.desktop.ExpectContaining(
      "A line end or other control character cannot be part of a computer name.", Answer::Ok);
  pc.desktop.ExpectContaining("The character \"\xce\xa9\" cannot be part of a computer name.",
                              Answer::Ok);
  Run([&](ScriptedDialog& d) {
    // Leading blanks are dropped and the 40 N's are cut to the 32 that fit.
    d.Type(kWorkGroupName, "   " + std::string(40, 'N'));
    EXPECT_EQ(std::string(32, 'N'), Name(pc.ctx.settings));
    d.Type(kWorkGroupName, "B\xc3\xbcro");
    EXPECT_EQ("B\xfcro", Name(pc.ctx.settings)) << "stored in the names file's code page";
    // The line end is refused with a box, and the name box goes back to the last accepted name.
    d.Type(kWorkGroupName, "TWO\nLINES");
    EXPECT_EQ("B\xfcro", d.Shown(kWorkGroupName));
    d.Type(kWorkGroupName, "\xce\xa9MEGA");
    // Row 1 is slot 2, so LAPTOP replaces OTHER while the refused name leaves slot 1 as it was.
    d.Pick(kWorkGroupIdList, 1);
    d.Type(kWorkGroupName, "LAPTOP");
    d.Click(kIdOk);
  });
  EXPECT_EQ(NamesFile({"2 B\xfcro", "2 LAPTOP"}), LocalNames());
  ASSERT_EQ(1, LoadSettings(*pc.ctx.files, pc.ctx.ui, pc.ctx.programFolder, &pc.ctx.settings,
                            &pc.ctx.driveTable));
  EXPECT_EQ("B\xfcro", Name(pc.ctx.settings));
}

TEST_F(PreferencesFixture, WorkGroupSizeOpensAndClosesSlotsOnBothCopies) {
  // The first computer: no copy anywhere.
  dialogs.Expect(kWorkGroupDialog, [](ScriptedDialog& d) {
    // With no table anywhere, the list starts at 1 and opens at 32. Row 2 picks a size of 3, which
    // writes three open slots to both copies.
    EXPECT_EQ("1", d.Rows(kWorkGroupSizeList).front());
    EXPECT_EQ("32", d.Shown(kWorkGroupSizeList));
    EXPECT_NE(std::string::npos,
              d.Shown(kWorkGroupSizeText).find("select the actual number of computers"));
    d.Pick(kWorkGroupSizeList, 2);
    d.Click(kIdOk);
  });
  ConfigureWorkGroup(pc.ctx, dialogs);
  EXPECT_EQ(NamesFile({"1", "1", "1"}), LocalNames());
  EXPECT_EQ(LocalNames(), DiskNames());

  // A plain OK assigns the first open slot to this computer under the host name.
  Run([](ScriptedDialog& d) { d.Click(kIdOk); });
  EXPECT_EQ(NamesFile({"2 " + host, "1", "1"}), LocalNames());
  EXPECT_EQ(LocalNames(), DiskNames());

  // Two computers after all, closed with the close box: slot 3 leaves, whatever it held.
  pc.ctx.settings.computerId = 3;
  pc.ctx.workGroup.computerStatus[3] = kSlotAssigned;
  // Unlike ChangeWorkGroupSize below, closing this dialog still applies the picked size of 2. Slot
  // 3 leaves the table, yet the computer's id stays 3.
  dialogs.Expect(kWorkGroupDialog, [](ScriptedDialog& d) {
    d.Pick(kWorkGroupSizeList, 1);
    d.Close();
  });
  ConfigureWorkGroup(pc.ctx, dialogs);
  EXPECT_EQ(NamesFile({"2 " + host, "1"}), DiskNames());
  EXPECT_EQ(3, pc.ctx.settings.computerId);
}

// From the menu the dialog opens at the group's size; Escape or the close box (the dialog's
// Cancel) change nothing, a group of 2 never turns into one of 32; OK applies the size chosen.
TEST_F(PreferencesFixture, WorkGroupSizeFromTheMenuOpensAtTheSizeAndCancelKeepsIt) {
  // Row 1 is a size of 2; the later checks compare against this table.
  dialogs.Expect(kWorkGroupDialog, [](ScriptedDialog& d) {
    d.Pick(kWorkGroupSizeList, 1);
    d.Click(kIdOk);
  });
  ConfigureWorkGroup(pc.ctx, dialogs);  // the wizard: a group of 2
  const std::string two = LocalNames();
  // The dialog opens at the current size. Row 5 is picked but closed, so the table keeps 2 slots
  // and slot 3 stays outside the group.
  dialogs.Expect(kWorkGroupDialog, [](ScriptedDialog& d) {
    EXPECT_EQ("2", d.Shown(kWorkGroupSizeList));
    d.Pick(kWorkGroupSizeList, 5);
    d.Close();
  });
  ChangeWorkGroupSize(pc.ctx, dialogs);
  EXPECT_EQ(two, LocalNames());
  EXPECT_EQ(kSlotNotInGroup, pc.ctx.workGroup.computerStatus[3]);
  dialogs.Expect(kWorkGroupDialog, [](ScriptedDialog& d) {
    EXPECT_EQ("2", d.Shown(kWorkGroupSizeList));
    // Row 2 is a size of 3, applied on OK to both copies.
    d.Pick(kWorkGroupSizeList, 2);
    d.Click(kIdOk);
  });
  ChangeWorkGroupSize(pc.ctx, dialogs);
  EXPECT_EQ(NamesFile({"1", "1", "1"}), LocalNames());
  EXPECT_EQ(LocalNames(), DiskNames());
}

}  // namespace
}  // namespace px
