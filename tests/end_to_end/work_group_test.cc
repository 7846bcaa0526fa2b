// Three computers of one Work Group and one set of Transfer Disks: what one sends, the others
// receive, deletions and emptied folders included; the disks clean themselves once everybody
// has read them; and nothing received is sent back.
#include "work_group_fixture.h"

namespace px {
namespace {

TEST(WorkGroup, ThreeComputersOneSetOfDisks) {
  TempDir set;
  Member a("pc-a", 1, set.path()), b("pc-b", 2, set.path()), c("pc-c", 3, set.path());

  WriteTestFile(a.C("Docs/keep.txt"), "kept as it is");
  WriteTestFile(a.C("Docs/change.txt"), "first version");
  WriteTestFile(a.C("Docs/drop.txt"), "to be deleted");
  WriteTestFile(a.C("Old/Inner/last.txt"), "the folder empties");
  WriteTestFile(a.C("Big/big.bin"), Pattern(200000, 1));
  for (const char* f :
       {"Docs/keep.txt", "Docs/change.txt", "Docs/drop.txt", "Old/Inner/last.txt", "Big/big.bin"}) {
    SetTime(a.C(f), 1);
  }
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();
  c.Receive();
  ExpectSameTree(a.computer.source, b.computer.source);
  ExpectSameTree(a.computer.source, c.computer.source);

  WriteTestFile(a.C("Docs/change.txt"), "second version, longer");
  SetTime(a.C("Docs/change.txt"), 2);
  unlink(a.C("Docs/drop.txt").c_str());
  unlink(a.C("Old/Inner/last.txt").c_str());
  rmdir(a.C("Old/Inner").c_str());
  rmdir(a.C("Old").c_str());
  WriteTestFile(a.C("New/fresh.txt"), "created");
  SetTime(a.C("New/fresh.txt"), 3);
  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  b.Receive();
  c.Receive();
  ExpectSameTree(a.computer.source, b.computer.source);
  ExpectSameTree(a.computer.source, c.computer.source);

  // Everybody has read the set: it holds nothing more.
  for (int n = 1; TestFileExists(a.computer.Disk(n) + "/" + DiskMarkerName(n)); ++n) {
    EXPECT_EQ("", ReadTestFile(a.computer.Disk(n) + "/" + ControlFileName(n))) << n;
    std::map<std::string, Entry> data;
    List(a.computer.Disk(n) + "/DATA", "", &data);
    for (const auto& [name, entry] : data) EXPECT_EQ("/px_names.dat", name) << n;
  }
  DiskSetCounts counts =
      DecodeDiskSetCounts(ReadTestFile(a.computer.Disk(1) + "/" + std::string(kCountsFileName)));
  for (int32_t count : counts.pendingRecords) EXPECT_EQ(0, count);

  // B's next Send sends its own change and nothing of what it received.
  WriteTestFile(b.C("Docs/keep.txt"), "changed on B");
  SetTime(b.C("Docs/keep.txt"), 4);
  ASSERT_EQ(SendStage::Finished, b.computer.Send());
  const std::string control = ReadTestFile(a.computer.Disk(1) + "/" + ControlFileName(1));
  EXPECT_NE(std::string::npos, control.find("keep.txt")) << control;
  for (const char* received : {"change.txt", "fresh.txt", "big.bin", "drop.txt", "last.txt"}) {
    EXPECT_EQ(std::string::npos, control.find(received)) << control;
  }
  a.Receive();
  c.Receive();
  ExpectSameTree(b.computer.source, a.computer.source);
  ExpectSameTree(b.computer.source, c.computer.source);
  EXPECT_EQ("", ReadTestFile(a.computer.Disk(1) + "/" + ControlFileName(1)));
}

// Real small disks: tmpfs mounts of 300 KiB (as root only).
TEST(WorkGroup, SplitFileOverTwoAndThreeRealSmallDisks) {
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting tmpfs disks needs root";
  for (size_t size : {400000u, 700000u}) {
    SCOPED_TRACE(size);
    TempDir set;
    Member a("pc-a", 1, set.path(), "size=300k"), b("pc-b", 2, set.path(), "size=300k");
    WriteTestFile(a.C("Big/big.bin"), Pattern(size, 7));
    ASSERT_EQ(SendStage::Finished, a.computer.Send());
    const int disks = size == 400000u ? 2 : 3;
    ASSERT_TRUE(TestFileExists(a.computer.Disk(disks) + "/" + DiskMarkerName(disks)));
    b.Receive();
    EXPECT_EQ(Pattern(size, 7), ReadTestFile(b.C("Big/big.bin")));
    std::vector<int> prompts;
    for (int n = 2; n <= disks; ++n) prompts.push_back(n);
    // Disk 1 is in the drive when the Receive starts; each further disk is asked for once.
    std::vector<int> asked(b.computer.desktop.asked.begin(), b.computer.desktop.asked.end());
    EXPECT_EQ(prompts, asked);
  }
}

}  // namespace
}  // namespace px
