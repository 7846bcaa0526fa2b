// What decides where a record lands: folder records meant for others, the receive list's
// exclusions and mappings.
#include <gtest/gtest.h>

#include "receive/receive_files.h"
#include "receive/receive_fixture.h"

namespace px {
namespace {

const LocalTime kT = MakeLocalTime(2007, 7, 7, 7, 7, 7);

TEST(ReceiveRules, FolderForOthersBlocksExclusionsLeaveFilesAndMappingsMoveThem) {
  DiskSet disks;
  Receiver b(disks, 2);
  const std::string d = b.computer.BindDrive('D');
  b.computer.BindDriveTo('A', 'R', disks.Stick());
  b.ctx().ui.desktop = &b.swapper;
  WriteTestFile(b.ctx().programFolder + "/RXexcl.dat",
                "C:\\Skip\\*.tmp\r\nC:\\Shared\\*.* /s /m D:\\Mine\\Shared\r\n");

  disks.AddRecord(1, FolderRecord("C:\\Theirs", "*3*"));
  disks.AddRecord(1, FileRecord("blocked.txt", 1, kT, 1, "*23*"));  // after a folder for others
  disks.AddData(1, 1, "b");
  disks.AddRecord(1, FolderRecord("C:\\Skip", "*2*"));
  disks.AddRecord(1, FileRecord("x.tmp", 1, kT, 2, "*2*"));
  disks.AddData(1, 2, "x");
  disks.AddRecord(1, FileRecord("y.txt", 1, kT, 3, "*2*"));
  disks.AddData(1, 3, "y");
  disks.AddRecord(1, FolderRecord("C:\\Shared\\Sub", "*2*"));
  disks.AddRecord(1, FileRecord("m.txt", 1, kT, 4, "*2*"));
  disks.AddData(1, 4, "m");
  disks.SetCounts({{2, 6}, {3, 2}});

  ReceiveFiles(b.ctx());

  EXPECT_FALSE(TestFileExists(b.C("Theirs")));
  EXPECT_FALSE(TestFileExists(b.C("Skip/x.tmp")));
  EXPECT_EQ("y", ReadTestFile(b.C("Skip/y.txt")));
  EXPECT_EQ("m", ReadTestFile(d + "/Mine/Shared/Sub/m.txt"));
  EXPECT_FALSE(TestFileExists(b.C("Shared")));
  // The excluded file's data goes with its record; the blocked one stays for computer 3.
  EXPECT_FALSE(disks.HasData(1, 2));
  EXPECT_TRUE(disks.HasData(1, 1));
  EXPECT_EQ(FolderRecord("C:\\Theirs", "*3*") + "\r\n" +
                FileRecord("blocked.txt", 1, kT, 1, "* 3*") + "\r\n",
            disks.Control(1));
}

}  // namespace
}  // namespace px
