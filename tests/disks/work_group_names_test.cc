/*
 * Tests the work-group names file in two parts. The first is its text format, with one line per
 * slot giving a status digit and an optional name. The second is SyncWorkGroupNames, which keeps
 * the copy in the program folder and the copy in the disk's DATA folder level. Sync picks the
 * newer copy by modification time and writes the other one to match, including its time. Once
 * loaded it does nothing unless forced. StampOf reads a file's inode and seconds of modification
 * time, to detect a replaced file or a changed time.
 */
#include "disks/work_group_names.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <ctime>

#include "support/test_computer.h"

namespace px {
namespace {

std::string Name(const WorkGroupTable& table, int id) {
  // Names are fixed-width arrays of kComputerNameLength characters, padded with spaces and without
  // a terminator, so the full width is compared.
  return std::string(table.computerNames[id].data(), kComputerNameLength);
}

struct FileStamp {
  ino_t inode = 0;
  time_t mtime = 0;
};
FileStamp StampOf(const std::string& path) {
  struct stat st {};
  // lstat stamps the path itself, so a link would be seen as a link rather than as its target.
  EXPECT_EQ(0, lstat(path.c_str(), &st)) << path;
  return {st.st_ino, st.st_mtim.tv_sec};
}

TEST(WorkGroupNamesFormatTest, WrittenAndReadBack) {
  WorkGroupTable table;
  table.computerStatus[1] = kSlotAssigned;
  std::memcpy(table.computerNames[1].data(), "DESKTOP", 7);
  table.computerStatus[2] = kSlotAssigned;
  std::memcpy(table.computerNames[2].data(), "LAPTOP", 6);
  table.computerStatus[3] = kSlotOpen;
  const std::string text = FormatWorkGroupNames(table);
  // An assigned slot is written as its status and name, an open slot as its status alone, and
  // every unused slot up to 32 as 0.
  std::string expected = "2 DESKTOP\r\n2 LAPTOP\r\n1\r\n";
  for (int i = 4; i <= 32; ++i) expected += "0\r\n";
  EXPECT_EQ(expected, text);

  WorkGroupTable read;
  ASSERT_TRUE(ParseWorkGroupNames(text, &read));
  EXPECT_EQ(table.computerStatus, read.computerStatus);
  EXPECT_EQ(table.computerNames, read.computerNames);

  // Short files, blanks, long names and LF line ends; a bad first character is a failure.
  ASSERT_TRUE(ParseWorkGroupNames("2 " + std::string(40, 'n') + "\n 1x\n\n2 B", &read));
  // The 40-character name is cut to the 32 characters a name can hold.
  EXPECT_EQ(std::string(32, 'n'), Name(read, 1));
  EXPECT_EQ(0, read.computerStatus[2]);
  // The blank first character gives status 0, but the name is still read from the third character
  // on and padded.
  EXPECT_EQ("x" + std::string(31, ' '), Name(read, 2));
  EXPECT_EQ(0, read.computerStatus[3]);
  // Slots after the last line are left at 0.
  EXPECT_EQ(2, read.computerStatus[4]);
  EXPECT_EQ(0, read.computerStatus[5]);
  EXPECT_FALSE(ParseWorkGroupNames("2 A\r\nQ B\r\n", &read));
  // The parse fails at the bad status character, but the slots read before it stay filled.
  EXPECT_EQ(2, read.computerStatus[1]);
}

class WorkGroupSyncTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = computer.BindDrive('A', 'R');
    WriteTestFile(disk + "/px_diskID.0001", "");
    computer.ctx.settings.transferDrive = 'A';
    local = computer.ctx.programFolder + "/px_names.dat";
    diskCopy = disk + "/DATA/px_names.dat";
  }
  TestComputer computer;
  std::string disk, local, diskCopy;
};

TEST_F(WorkGroupSyncTest, NoCopyAnywhereLeavesTheTableEmpty) {
  computer.ctx.workGroup.computerStatus[4] = kSlotAssigned;
  SyncWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                     computer.ctx.settings, computer.ctx.programFolder, computer.ctx.workGroup,
                     false);
  EXPECT_TRUE(computer.ctx.workGroup.loaded);
  // With no copy in either place, the table is cleared and marked loaded, and no file is created.
  EXPECT_EQ(0, computer.ctx.workGroup.computerStatus[4]);
  EXPECT_FALSE(TestFileExists(local));
  EXPECT_FALSE(TestFileExists(diskCopy));
  // Not forced, a second call does nothing at all.
  computer.ctx.workGroup.computerStatus[4] = kSlotAssigned;
  SyncWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                     computer.ctx.settings, computer.ctx.programFolder, computer.ctx.workGroup,
                     false);
  // The table is already loaded, so the unforced call leaves the planted status untouched.
  EXPECT_EQ(kSlotAssigned, computer.ctx.workGroup.computerStatus[4]);
}

TEST_F(WorkGroupSyncTest, SecondComputerTakesTheDiskCopyAndItsTime) {
  WriteTestFile(diskCopy, "2 DESKTOP\r\n2 LAPTOP\r\n1\r\n");
  SetTestFileTime(diskCopy, 2003, 3, 7, 9, 5, 2);
  computer.ctx.settings.computerId = 2;
  SyncWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                     computer.ctx.settings, computer.ctx.programFolder, computer.ctx.workGroup,
                     false);
  EXPECT_EQ(kSlotOpen, computer.ctx.workGroup.computerStatus[3]);
  // Computer 2's name in the settings is taken from slot 2 of the copy that was read.
  EXPECT_EQ("LAPTOP", std::string(computer.ctx.settings.computerName, 6));
  EXPECT_EQ(FormatWorkGroupNames(computer.ctx.workGroup), ReadTestFile(local));
  // The local copy is given the disk copy's time, so the next sync sees the two as equal.
  EXPECT_EQ(StampOf(diskCopy).mtime, StampOf(local).mtime);

  // The copies compare equal now: a forced sync reads and writes nothing.
  const FileStamp localBefore = StampOf(local), diskBefore = StampOf(diskCopy);
  SyncWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                     computer.ctx.settings, computer.ctx.programFolder, computer.ctx.workGroup,
                     true);
  // Unchanged inodes show that neither file was replaced, even on a forced sync.
  EXPECT_EQ(localBefore.inode, StampOf(local).inode);
  EXPECT_EQ(diskBefore.inode, StampOf(diskCopy).inode);
  EXPECT_EQ(kSlotAssigned, computer.ctx.workGroup.computerStatus[2]);
}

TEST_F(WorkGroupSyncTest, SaveInTheSecondOfTheLastSyncStillReachesTheDisk) {
  // The last sync stamped both copies with the disk copy's time, which may be this very second
  // (or later, when the other computer's clock is ahead).
  const time_t ahead = time(nullptr) + 30;
  struct tm t;
  localtime_r(&ahead, &t);
  WriteTestFile(diskCopy, "2 DESKTOP\r\n");
  WriteTestFile(local, "2 DESKTOP\r\n");
  for (const std::string& path : {diskCopy, local}) {
    SetTestFileTime(path, t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
  }
  SyncWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                     computer.ctx.settings, computer.ctx.programFolder, computer.ctx.workGroup,
                     false);
  computer.ctx.workGroup.computerStatus[2] = kSlotOpen;
  SaveWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.programFolder,
                     computer.ctx.workGroup);
  // Saving stamps the local copy later than the stored sync time, so the forced sync below treats
  // it as the newer copy.
  EXPECT_GT(StampOf(local).mtime, ahead);
  SyncWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                     computer.ctx.settings, computer.ctx.programFolder, computer.ctx.workGroup,
                     true);
  // The disk copy now starts with the saved table, in which slot 2 is open.
  EXPECT_EQ("2 DESKTOP\r\n1\r\n", ReadTestFile(diskCopy).substr(0, 14));
  EXPECT_EQ(StampOf(local).mtime, StampOf(diskCopy).mtime);
}

TEST_F(WorkGroupSyncTest, UnreadableCopyFallsBackToTheOtherOnce) {
  WriteTestFile(diskCopy, "2 DESKTOP\r\n1\r\n");
  SetTestFileTime(diskCopy, 2003, 3, 7, 9, 5, 2);
  WriteTestFile(local, "2 DESKTOP\r\n?garbage\r\n");  // newer, but damaged
  // The local copy is newer but cannot be parsed. The first error box is answered Retry, which
  // fails again, and the second is answered Cancel, which gives up on that copy.
  computer.desktop.ExpectContaining("Invalid number in input.", Answer::Retry);
  computer.desktop.ExpectContaining("while reading from file:", Answer::Cancel);
  SyncWorkGroupNames(*computer.ctx.files, computer.ctx.ui, computer.ctx.locks,
                     computer.ctx.settings, computer.ctx.programFolder, computer.ctx.workGroup,
                     false);
  // The table comes from the older disk copy, in which slot 2 is open.
  EXPECT_EQ(kSlotOpen, computer.ctx.workGroup.computerStatus[2]);
  // The disk copy was read, so the local copy is brought level with it.
  EXPECT_EQ(FormatWorkGroupNames(computer.ctx.workGroup), ReadTestFile(local));
}

}  // namespace
}  // namespace px
