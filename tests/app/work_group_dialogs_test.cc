/*
 * Drives the work group dialogs against a TestComputer whose drive A holds an empty px_diskID.0001
 * file and serves as the transfer drive. It checks the slot table in pc.ctx.workGroup and both
 * copies of px_names.dat: one in the program folder, one in the disk's DATA folder. Each test
 * seeds the local copy through Group, then calls the open, select, assign, rename, delete, save
 * and close functions in sequence. Every box the code under test shows is answered by a reply
 * queued earlier with pc.desktop.ExpectContaining.
 */
#include "app/work_group_dialogs.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/text.h"
#include "disks/work_group_names.h"
#include "platform/system_info.h"
#include "support/test_computer.h"

namespace px {
namespace {

class WorkGroupDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = pc.BindDrive('A', 'R');
    WriteTestFile(disk + "/px_diskID.0001", "");
    pc.ctx.settings.transferDrive = 'A';
    local = pc.ctx.programFolder + "/px_names.dat";
    diskCopy = disk + "/DATA/px_names.dat";
  }
  // Arranges the local copy that the next sync reads.
  void Group(const std::string& lines) {
    // Lines read "2 name" for a taken slot, "1" for an open one and "0" for one outside the group,
    // as the tests below use them; one line per slot, each ending in CRLF.
    WriteTestFile(local, lines);
    // Clearing loaded keeps the slots already in memory from being reused, so the file just
    // written is what the next dialog reads.
    pc.ctx.workGroup.loaded = false;
  }
  // Returns the whole fixed-width name field with its blank padding, so an emptied slot compares
  // equal to 32 blanks and a set name needs TrimRight; ids index the arrays directly, 1 to 32 in
  // these tests.
  std::string SlotName(int id) {
    return std::string(pc.ctx.workGroup.computerNames[id].data(), kComputerNameLength);
  }
  int32_t Status(int id) { return pc.ctx.workGroup.computerStatus[id]; }
  static std::string Host() { return ReadHostName(31); }

  TestComputer pc;
  std::string disk, local, diskCopy;
};

TEST_F(WorkGroupDialogsTest, FirstComputerConfiguresThenJoins) {
  OpenWorkGroupConfiguration(pc.ctx);
  EXPECT_EQ(" 1", WorkGroupSizeEntry(1));
  // "33" is not taken as entered: with 3 as the second argument the result is 3.
  EXPECT_EQ(3, ChosenWorkGroupSize(" 3", 32));
  EXPECT_EQ(3, ChosenWorkGroupSize("33", 3));
  CloseWorkGroupConfiguration(pc.ctx, 3);
  // Closing with size 3 marks slots 1 to 3 open and 4 to 32 outside the group, 32 lines in all, in
  // both copies.
  std::string expected = "1\r\n1\r\n1\r\n";
  for (int i = 4; i <= 32; ++i) expected += "0\r\n";
  EXPECT_EQ(expected, ReadTestFile(local));
  EXPECT_EQ(expected, ReadTestFile(diskCopy));

  WorkGroupBox box;
  OpenWorkGroupBox(pc.ctx, &box);
  // With no ID set, opening the box takes the first open slot, here 1, and flags the ID as
  // assigned automatically.
  EXPECT_EQ(1, pc.ctx.settings.computerId);
  EXPECT_TRUE(IsSet(pc.ctx.settings.idAutoAssigned));
  EXPECT_EQ("This is computer # 1", box.statusText);
  EXPECT_EQ("1", box.idText);
  EXPECT_EQ(Host(), box.nameText);
  SaveWorkGroupChanges(pc.ctx);
  // Saving turns slot 1 from open to taken under this computer's host name; only the head is
  // compared, and the two copies must stay identical.
  const std::string first = "2 " + Host() + "\r\n1\r\n1\r\n";
  EXPECT_EQ(first, ReadTestFile(local).substr(0, first.size()));
  EXPECT_EQ(ReadTestFile(local), ReadTestFile(diskCopy));
  EXPECT_TRUE(TestFileExists(pc.ctx.programFolder + "/setup.dat"));
}

TEST_F(WorkGroupDialogsTest, SmallerGroupClearsTheSlotsAbove) {
  Group("2 A\r\n2 B\r\n2 C\r\n");
  pc.ctx.settings.computerId = 3;
  OpenWorkGroupConfiguration(pc.ctx);
  CloseWorkGroupConfiguration(pc.ctx, 2);
  EXPECT_EQ(0, Status(3));
  EXPECT_EQ(std::string(32, ' '), SlotName(3));
  // Shrinking to 2 empties slot 3 and blanks its name, yet the setting still says computer 3.
  EXPECT_EQ(3, pc.ctx.settings.computerId);
  // 13 characters cover the first three lines: two taken slots of five characters each and the "0"
  // line of slot 3.
  EXPECT_EQ("2 A\r\n2 B\r\n0\r\n", ReadTestFile(diskCopy).substr(0, 13));
}

TEST_F(WorkGroupDialogsTest, UnassignedComputerTakesTheFirstSlotNotAssigned) {
  Group("2 A\r\n2 B\r\n1\r\n1\r\n");
  WorkGroupBox box;
  OpenWorkGroupBox(pc.ctx, &box);
  // Slots 1 and 2 are taken, so the first "1" line, slot 3, is the one chosen.
  EXPECT_EQ(3, pc.ctx.settings.computerId);
  EXPECT_EQ(kSlotAssigned, Status(3));
  EXPECT_TRUE(IsSet(pc.ctx.settings.idAutoAssigned));
  EXPECT_EQ(Host(), std::string(TrimRight(SlotName(3))));
}

TEST_F(WorkGroupDialogsTest, FullGroupLeavesTheComputerUnassigned) {
  std::string all;
  for (int i = 1; i <= 32; ++i) all += "2 PC" + std::to_string(i) + "\r\n";
  Group(all);
  pc.desktop.ExpectContaining("This workgroup already has the maximum number of computers", Answer::Ok);
  WorkGroupBox box;
  OpenWorkGroupBox(pc.ctx, &box);
  EXPECT_EQ("Paxtrel: Computer ID error", pc.desktop.shown().at(0).box.title);
  // The error leaves the ID at 0, no slot selected and the name field disabled.
  EXPECT_EQ(0, pc.ctx.settings.computerId);
  EXPECT_EQ("This computer is unassigned", box.statusText);
  EXPECT_EQ(0, box.selectedId);
  EXPECT_FALSE(box.nameEnabled);
}

TEST_F(WorkGroupDialogsTest, AssignAsksOnlyForATakenSlot) {
  // Slot 2 is this computer, 3 and 5 are open and 4 is taken by D.
  Group("2 A\r\n2 ME\r\n1\r\n2 D\r\n1\r\n");
  pc.ctx.settings.computerId = 2;
  WorkGroupBox box;
  OpenWorkGroupBox(pc.ctx, &box);
  EXPECT_EQ("ME", box.nameText);

  // Slot 4 is taken: the question, and No changes nothing.
  SelectWorkGroupId(pc.ctx, &box, "4");
  EXPECT_EQ("D", box.nameText);
  // The reply is queued before AssignWorkGroupId, the call that shows the question.
  pc.desktop.ExpectContaining(
      "Are you sure you want to remove computer number 4 from the work group and replace it with "
      "this computer?",
      Answer::No);
  AssignWorkGroupId(pc.ctx, &box);
  EXPECT_EQ(2, pc.ctx.settings.computerId);
  EXPECT_EQ("D", std::string(TrimRight(SlotName(4))));

  // Slot 5 is open: no question; slot 2 leaves the group (not open) and its name comes along.
  SelectWorkGroupId(pc.ctx, &box, "5");
  AssignWorkGroupId(pc.ctx, &box);
  EXPECT_EQ(5, pc.ctx.settings.computerId);
  // Moving off slot 2 marks it kSlotNotInGroup rather than open and blanks its name.
  EXPECT_EQ(kSlotNotInGroup, Status(2));
  EXPECT_EQ(std::string(32, ' '), SlotName(2));
  EXPECT_EQ("ME", std::string(TrimRight(SlotName(5))));
  EXPECT_EQ("ME", std::string(pc.ctx.settings.computerName, 2));
  EXPECT_EQ("This is computer # 5", box.statusText);

  // Yes replaces computer 4.
  SelectWorkGroupId(pc.ctx, &box, "4");
  pc.desktop.ExpectContaining("remove computer number 4", Answer::Yes);
  AssignWorkGroupId(pc.ctx, &box);
  EXPECT_EQ(4, pc.ctx.settings.computerId);
  EXPECT_EQ("ME", std::string(TrimRight(SlotName(4))));
  EXPECT_EQ(kSlotNotInGroup, Status(5));
}

TEST_F(WorkGroupDialogsTest, NamesAreCutAndDeletingOwnSlotUnassigns) {
  Group("2 ME\r\n");
  pc.ctx.settings.computerId = 1;
  WorkGroupBox box;
  OpenWorkGroupBox(pc.ctx, &box);
  // Leading blanks are dropped and the 40 letters cut to the field's 32, in the slot and in
  // settings.computerName alike.
  ChangeWorkGroupName(pc.ctx, &box, "   " + std::string(40, 'L'));
  EXPECT_EQ(std::string(32, 'L'), SlotName(1));
  EXPECT_EQ(std::string(32, 'L'), std::string(pc.ctx.settings.computerName, 32));
  SelectWorkGroupId(pc.ctx, &box, "7");
  // An unassigned slot shows "(unassigned)" and locks the name, so the rename below is ignored and
  // slot 7 keeps status 0.
  EXPECT_EQ("(unassigned)", box.nameText);
  EXPECT_FALSE(box.nameEnabled);
  ChangeWorkGroupName(pc.ctx, &box, "X");
  EXPECT_EQ("(unassigned)", box.nameText);
  EXPECT_EQ(0, Status(7));
  DeleteWorkGroupId(pc.ctx, &box);  // slot 7 is not in the group: nothing, no question

  SelectWorkGroupId(pc.ctx, &box, "1");
  pc.desktop.ExpectContaining("Are you sure you want to remove computer number 1 from the work group?",
                    Answer::Yes);
  DeleteWorkGroupId(pc.ctx, &box);
  // Deleting its own slot unassigns this computer: ID 0, slot 1 back to status 0 and the settings
  // name blanked.
  EXPECT_EQ(0, pc.ctx.settings.computerId);
  EXPECT_EQ(0, Status(1));
  EXPECT_EQ("This is computer is unassigned", box.statusText);
  EXPECT_EQ(std::string(32, ' '), std::string(pc.ctx.settings.computerName, 32));
}

}  // namespace
}  // namespace px
