// The property behind a set that never strands: whatever the size of the Transfer Disks, a Send
// finishes with a consistent set, and three computers that receive it end with the sender's tree
// and leave the set empty. Disks from 40 KiB to 4 MiB, some just above a chunk boundary; a tree
// of many small files with long names, files bigger than a disk and a deep folder; a Work Group
// with an open slot, so records are written back for the others on every Receive.
#include <string>

#include "transfer/disk_set_check.h"
#include "transfer/small_disks.h"
#include "work_group_fixture.h"

namespace px {
namespace {

constexpr int64_t kKiB = 1024;
constexpr int64_t kDiskSizes[] = {40 * kKiB,  44 * kKiB,   52 * kKiB,   60 * kKiB,  68 * kKiB,
                                  84 * kKiB,  100 * kKiB,  132 * kKiB,  200 * kKiB, 264 * kKiB,
                                  520 * kKiB, 1024 * kKiB, 2048 * kKiB, 4096 * kKiB};

void MakeMixedTree(Member& m, int64_t diskBytes) {
  for (int i = 0; i < 40; ++i) {
    const std::string name =
        "Letters/" + std::string(140, char('a' + i % 26)) + "-" + std::to_string(i) + ".txt";
    WriteTestFile(m.C(name), Pattern(size_t(60 + i * 37), unsigned(i)));
    SetTime(m.C(name), i % 60);
  }
  for (int i = 0; i < 2; ++i) {
    const std::string name = "Big/big" + std::to_string(i) + ".bin";
    WriteTestFile(m.C(name), Pattern(size_t(diskBytes * 3 / 2 + 123 + i * 5000), 100u + i));
    SetTime(m.C(name), 30 + i);
  }
  std::string deep = "Deep";
  for (int level = 1; level <= 12; ++level) deep += "/Level" + std::to_string(level);
  WriteTestFile(m.C(deep + "/bottom.txt"), "at the bottom");
  SetTime(m.C(deep + "/bottom.txt"), 7);
}

void ExpectEmptySet(Member& sender) {
  int disks = 0;
  for (int n = 1; TestFileExists(sender.computer.Disk(n) + "/" + DiskMarkerName(n)); ++n) {
    disks = n;
    const std::string control = sender.computer.Disk(n) + "/" + ControlFileName(n);
    if (TestFileExists(control)) {
      EXPECT_EQ("", ReadTestFile(control)) << "disk " << n;
    }
    std::map<std::string, Entry> data;
    List(sender.computer.Disk(n) + "/DATA", "", &data);
    for (const auto& [name, entry] : data) ADD_FAILURE() << "disk " << n << " keeps " << name;
    EXPECT_FALSE(TestFileExists(sender.computer.Disk(n) + "/px_reserve")) << n;
  }
  EXPECT_GT(disks, 0);
  const DiskSetCounts counts = DecodeDiskSetCounts(
      ReadTestFile(sender.computer.Disk(1) + "/" + std::string(kCountsFileName)));
  for (int32_t count : counts.pendingRecords) EXPECT_EQ(0, count);
}

// One disk size: A sends its tree, B, C and D (D's slot was still open when A sent) receive.
void SendAndReceiveOnDisksOf(int64_t diskBytes, bool mountTmpfs) {
  SCOPED_TRACE("disks of " + std::to_string(diskBytes / kKiB) + " KiB" +
               (mountTmpfs ? " (tmpfs)" : " (counted)"));
  TempDir set;
  const std::string tmpfs = "size=" + std::to_string(diskBytes / kKiB) + "k";
  const char* options = mountTmpfs ? tmpfs.c_str() : nullptr;
  Member a("pc-a", 1, set.path(), options), b("pc-b", 2, set.path(), options),
      c("pc-c", 3, set.path(), options), d("pc-d", 4, set.path(), options);
  std::vector<std::unique_ptr<SmallDisks>> small;
  for (Member* m : {&a, &b, &c, &d}) {
    m->ctx().workGroup.computerStatus[4] = kSlotAssigned;
    if (mountTmpfs) continue;
    small.push_back(
        std::make_unique<SmallDisks>(m->ctx().files, m->computer.desktop.stick, diskBytes));
    m->ctx().files = small.back().get();
  }
  a.ctx().workGroup.computerStatus[4] = kSlotOpen;
  MakeMixedTree(a, diskBytes);

  ASSERT_EQ(SendStage::Finished, a.computer.Send());
  int disks = 0;
  while (TestFileExists(a.computer.Disk(disks + 1) + "/" + DiskMarkerName(disks + 1))) ++disks;
  const DiskSetContents sent = ReadDiskSet(a.computer.Disks(disks));
  EXPECT_EQ(0, sent.unfinishedPieces);
  EXPECT_EQ(0, sent.placeholders);
  const DiskSetCounts counts =
      DecodeDiskSetCounts(ReadTestFile(a.computer.Disk(1) + "/" + std::string(kCountsFileName)));
  for (int id = 2; id <= 4; ++id) {
    EXPECT_EQ(sent.recordsWithoutPiece, counts.pendingRecords[size_t(id - 1)]) << id;
  }

  for (Member* m : {&b, &c, &d}) {
    m->Receive();
    ExpectSameTree(a.computer.source, m->computer.source);
  }
  ExpectEmptySet(a);
}

TEST(DiskSizeSweep, CountedSmallDisks) {
  for (int64_t size : kDiskSizes) SendAndReceiveOnDisksOf(size, false);
}

TEST(DiskSizeSweep, RealTmpfsDisks) {
  if (!RunningAsRoot()) GTEST_SKIP() << "mounting tmpfs disks needs root";
  for (int64_t size : kDiskSizes) SendAndReceiveOnDisksOf(size, true);
}

}  // namespace
}  // namespace px
