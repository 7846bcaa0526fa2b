// The copying of a Send's list onto the disks of a set: pieces, placeholders, full disks and the
// last disk a set can have.
#include "transfer/copy_to_disks.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "disk_set_check.h"
#include "disks/disk_files.h"
#include "send_fixture.h"
#include "small_disks.h"
#include "support/faulty_files.h"

namespace px {
namespace {

// Sends onto real small filesystems: tmpfs mounts of a few hundred KiB as the disks of a set,
// put into the Transfer Drive in turn. They need root; without it the tests are skipped.
class MultiDiskTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!RunningAsRoot()) GTEST_SKIP() << "tmpfs disks need root";
  }
  TempDir set;
};

TEST_F(MultiDiskTest, FileLargerThanADiskSplitsIntoPiecesThatJoin) {
  SendingComputer a("pc1", 1, set.path(), "size=300k");
  const std::string big = Pattern(700000, 7);
  WriteTestFile(a.source + "/BIG.BIN", big);
  WriteTestFile(a.source + "/SMALL.TXT", "after the big one");
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), a.desktop.asked);

  const DiskSetContents contents = ReadDiskSet(a.Disks(3));
  ASSERT_EQ(2u, contents.files.size());
  EXPECT_EQ("BIG.BIN", contents.files[0].name);
  EXPECT_EQ(2, contents.files[0].pieces);
  EXPECT_TRUE(contents.files[0].bytes == big) << "the pieces do not join up to the source";
  EXPECT_EQ("after the big one", contents.files[1].bytes);
  for (int64_t piece : contents.pieceSizes) EXPECT_GT(piece, 0);
  EXPECT_EQ(3, contents.recordsWithoutPiece);  // folder line and two files
  EXPECT_EQ(0, contents.unfinishedPieces);
  // One data file name on every disk; the piece record is the last record of its disk, the
  // file record the first of the last disk.
  for (int n = 1; n <= 3; ++n) EXPECT_TRUE(TestFileExists(a.Disk(n) + "/DATA/0000001")) << n;
  const std::string last = ReadTestFile(a.Disk(3) + "/CONTROL.0003");
  EXPECT_EQ(0u, last.find(" +\xBB      700000 "));
  EXPECT_EQ(std::string::npos, last.find('|'));
  EXPECT_EQ("   3\r\n", ReadTestFile(a.pc.ctx.programFolder + "/px_lastdisk.dat"));
  for (int n = 1; n <= 3; ++n) EXPECT_FALSE(TestFileExists(a.Disk(n) + "/px_reserve")) << n;

  // The next Send of this computer writes the counts on disk 1, then goes on on disk 3.
  a.desktop.asked.clear();
  WriteTestFile(a.source + "/NEXT.TXT", "next");
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 3}), a.desktop.asked);
  EXPECT_NE(std::string::npos,
            ReadTestFile(a.Disk(3) + "/CONTROL.0003").find("NEXT.TXT <0000003>"));
  EXPECT_EQ(3 + 2,
            DecodeDiskSetCounts(ReadTestFile(a.Disk(1) + "/px_nfiles.dat")).pendingRecords[2]);
}

// What the process has open under `folder`, by the targets of its descriptors.
std::vector<std::string> OpenBelow(const std::string& folder) {
  std::vector<std::string> open;
  std::unique_ptr<DIR, int (*)(DIR*)> fds(opendir("/proc/self/fd"), closedir);
  if (!fds) return open;
  while (dirent* entry = readdir(fds.get())) {
    char target[4096];
    const ssize_t n =
        readlink(("/proc/self/fd/" + std::string(entry->d_name)).c_str(), target, sizeof target);
    if (n > 0 && std::string(target, size_t(n)).rfind(folder + "/", 0) == 0) {
      open.emplace_back(target, size_t(n));
    }
  }
  return open;
}

// A stick can be taken out whenever another is asked for: nothing of the Send, neither a data
// file nor a folder, is held open on any disk then.
TEST_F(MultiDiskTest, NothingIsHeldOpenOnTheDisksWhileAnotherIsAskedFor) {
  SendingComputer a("pc1", 1, set.path(), "size=300k");
  WriteTestFile(a.source + "/A.TXT", "before the big one");
  WriteTestFile(a.source + "/BIG.BIN", Pattern(700000, 3));
  WriteTestFile(a.source + "/C.TXT", "after the big one");
  std::vector<std::string> held;
  a.desktop.beforeAnswer = [&](const MessageBox&) {
    for (const std::string& path : OpenBelow(set.path())) held.push_back(path);
  };
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), a.desktop.asked);
  EXPECT_EQ(std::vector<std::string>(), held);
  EXPECT_EQ(3u, ReadDiskSet(a.Disks(3)).files.size());
}

TEST_F(MultiDiskTest, DiskWithTooLittleRoomIsPassedOver) {
  SendingComputer a("pc1", 1, set.path(), "size=300k");
  // Disk 2 is nearly full already (a marker, and less room left than a disk needs for records).
  WriteTestFile(a.Disk(2) + "/px_diskID.0002", "");
  struct statvfs vfs;
  ASSERT_EQ(0, statvfs(a.Disk(2).c_str(), &vfs));
  WriteTestFile(a.Disk(2) + "/other",
                std::string(vfs.f_bavail * vfs.f_frsize - (kMinFreeForRecords - 8192), 'o'));
  const std::string big = Pattern(400000, 3);
  WriteTestFile(a.source + "/BIG.BIN", big);
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), a.desktop.asked);
  EXPECT_FALSE(TestFileExists(a.Disk(2) + "/CONTROL.0002"));
  EXPECT_FALSE(TestFileExists(a.Disk(2) + "/DATA"));
  const DiskSetContents contents = ReadDiskSet(a.Disks(3));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_TRUE(contents.files[0].bytes == big);
}

TEST_F(MultiDiskTest, FullDiskThatCannotCreateTheDataFileGetsAZeroBytePiece) {
  // Disk 1 has room for its marker, counts, reserve, DATA and control file, but no further
  // file: creating the data file fails with the disk full.
  SendingComputer a("pc1", 1, set.path(), "size=300k", {{1, "size=300k,nr_inodes=6"}});
  WriteTestFile(a.source + "/F.TXT", "whole on disk 2");
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2}), a.desktop.asked);
  EXPECT_FALSE(TestFileExists(a.Disk(1) + "/DATA/0000001"));
  const std::string first = ReadTestFile(a.Disk(1) + "/CONTROL.0001");
  EXPECT_NE(std::string::npos, first.find("F.TXT <0000001>|000000000000|*23*\r\n")) << first;
  const DiskSetContents contents = ReadDiskSet(a.Disks(2));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_EQ("whole on disk 2", contents.files[0].bytes);
  EXPECT_EQ(2, contents.recordsWithoutPiece);
}

TEST_F(MultiDiskTest, RetryOnALaterDiskRestartsOnlyThatPiece) {
  SendingComputer a("pc1", 1, set.path(), "size=300k");
  const std::string big = Pattern(650000, 9);
  WriteTestFile(a.source + "/BIG.BIN", big);
  FaultyFileSystem faulty(a.pc.ctx.files);
  a.pc.ctx.files = &faulty;
  // Disk 1 takes about 250 KB; the write that passes 400,000 bytes in all fails on disk 2.
  faulty.FailAfterBytes(FileCall::Write, 400000, kIoWriteError, "0000001");
  a.desktop.ExpectContaining("DATA\\0000001", Answer::Retry);
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), a.desktop.asked);
  EXPECT_EQ(1, faulty.injectedFailures());
  const DiskSetContents contents = ReadDiskSet(a.Disks(3));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_EQ(2, contents.files[0].pieces);
  EXPECT_TRUE(contents.files[0].bytes == big) << "the pieces do not join up after the Retry";
}

TEST_F(MultiDiskTest, LargeFileCopiedInBlocksStillEndsItsPiecesOnChunks) {
  // A disk of 6 MiB takes one block of 4 MiB, and the rest up to its end in chunks.
  SendingComputer a("pc1", 1, set.path(), "size=6m");
  const std::string big = Pattern((13 << 20) + 1234, 5);
  WriteTestFile(a.source + "/BIG.BIN", big);
  ASSERT_EQ(SendStage::Finished, a.Send());
  EXPECT_EQ((std::vector<int>{1, 2, 3}), a.desktop.asked);
  const DiskSetContents contents = ReadDiskSet(a.Disks(3));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_EQ(2, contents.files[0].pieces);
  EXPECT_TRUE(contents.files[0].bytes == big) << "the pieces do not join up to the source";
  // Each disk was filled to its end: more than the one block.
  for (int64_t piece : contents.pieceSizes) EXPECT_GT(piece, int64_t(5) << 20);
}

TEST_F(MultiDiskTest, SourceChangedBeforeTheRetryOfALaterPieceIsNotJoined) {
  SendingComputer a("pc1", 1, set.path(), "size=300k");
  const std::string big = Pattern(650000, 9);
  const std::string changed = Pattern(650000, 10);
  WriteTestFile(a.source + "/BIG.BIN", big);
  WriteTestFile(a.source + "/ZZ.TXT", "after");
  FaultyFileSystem faulty(a.pc.ctx.files);
  a.pc.ctx.files = &faulty;
  faulty.FailAfterBytes(FileCall::Write, 400000, kIoWriteError, "0000001");
  // While the error box is up, the user saves a new version of the same size.
  a.desktop.beforeAnswer = [&](const MessageBox& box) {
    if (box.text.find("DATA\\0000001") == std::string::npos) return;
    WriteTestFile(a.source + "/BIG.BIN", changed);
    SetTestFileTime(a.source + "/BIG.BIN", 2020, 1, 2, 3, 4, 5);
  };
  a.desktop.ExpectContaining("DATA\\0000001", Answer::Retry);
  a.desktop.ExpectContaining("changed while it was being copied", Answer::Ok);
  ASSERT_EQ(SendStage::FilesLeftOut, a.Send());

  const DiskSetContents contents = ReadDiskSet(a.Disks(3));
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_EQ("ZZ.TXT", contents.files[0].name);
  EXPECT_EQ(1, contents.placeholders);         // the line of BIG.BIN ends as one record
  EXPECT_EQ(3, contents.recordsWithoutPiece);  // the folder, the placeholder, ZZ.TXT
  // Its pieces on earlier disks stay without a file record: a Receive drops them as missing.
  EXPECT_EQ(1, contents.unfinishedPieces);
}

TEST(CopyToDisksTest, VanishedFileAndLinkAfterTheCompareBecomePlaceholders) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  a.pc.ctx.settings.sendReviewList = kTrue;
  const std::string secret = a.pc.Path("secret.txt");
  WriteTestFile(secret, "not for the disk");
  WriteTestFile(a.source + "/GONE.TXT", "g");
  WriteTestFile(a.source + "/LINK.TXT", "l");
  WriteTestFile(a.source + "/STAYS.TXT", "s");
  ASSERT_EQ(SendStage::AwaitingReview, a.Send());
  ASSERT_EQ(0, unlink((a.source + "/GONE.TXT").c_str()));
  ASSERT_EQ(0, unlink((a.source + "/LINK.TXT").c_str()));
  ASSERT_EQ(0, symlink(secret.c_str(), (a.source + "/LINK.TXT").c_str()));
  a.desktop.ExpectContaining("C:\\GONE.TXT", Answer::Retry);
  a.desktop.ExpectContaining("C:\\GONE.TXT", Answer::Cancel);
  a.desktop.ExpectContaining("C:\\LINK.TXT", Answer::Cancel);
  ASSERT_EQ(SendStage::FilesLeftOut, ContinueSend(SendRunOf(a.pc.ctx)));
  const std::vector<ScriptedDesktop::Shown>& shown = a.desktop.shown();
  ASSERT_EQ(3u, shown.size());
  EXPECT_NE(std::string::npos, shown[0].box.text.find("602. File not found"));
  EXPECT_NE(std::string::npos, shown[0].box.text.find("Click Cancel to skip this file."));

  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  EXPECT_EQ(2, contents.placeholders);
  EXPECT_EQ(4, contents.recordsWithoutPiece);
  ASSERT_EQ(1u, contents.files.size());
  EXPECT_EQ(3, contents.files[0].dataNumber);  // the given-up files used their numbers up
  EXPECT_FALSE(TestFileExists(a.Disk(1) + "/DATA/0000002"));
  EXPECT_EQ("not for the disk", ReadTestFile(secret));
}

TEST(CopyToDisksTest, LargeFilesArriveWholeInBlocksAndChunks) {
  // Source and disk on one filesystem: blocks are copied inside the kernel where it can.
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  const std::string big = Pattern((9 << 20) + 16384 * 3 + 77, 4);
  const std::string medium = Pattern(65536, 8);
  WriteTestFile(a.source + "/BIG.BIN", big);
  WriteTestFile(a.source + "/MEDIUM.BIN", medium);
  ASSERT_EQ(SendStage::Finished, a.Send());
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(2u, contents.files.size());
  EXPECT_TRUE(contents.files[0].bytes == big);
  EXPECT_TRUE(contents.files[1].bytes == medium);
  EXPECT_EQ(int64_t(big.size()), contents.files[0].size);
  EXPECT_EQ(big.size(), ReadTestFile(a.Disk(1) + "/DATA/0000001").size());
}

// A set whose last change was this computer's Send that ended on disk 9999; returns its counts.
DiskSetCounts LastSendEndedOnDisk9999(SendingComputer& a) {
  DiskSetCounts counts;
  counts.writerKind = 'W';
  counts.writerId = 1;
  WriteTestFile(a.Disk(1) + "/px_nfiles.dat", EncodeDiskSetCounts(counts));
  WriteTestFile(a.Disk(1) + "/px_diskID.0001", "");
  WriteTestFile(a.pc.ctx.programFolder + "/px_lastdisk.dat", "9999\r\n");
  a.Disk(9999);
  return counts;
}

TEST(CopyToDisksTest, ASetNeedingDisk10000StopsReadable) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  WriteTestFile(a.source + "/X.TXT", "x");
  // This computer's last Send ended on disk 9999, and that disk has no room left.
  const DiskSetCounts counts = LastSendEndedOnDisk9999(a);
  a.desktop.ExpectContaining("The Transfer Disk set is full", Answer::Ok);
  // Disk 9999 is full: its free bytes read as 1000.
  struct NoRoomOnDisk9999 : FaultyFileSystem {
    NoRoomOnDisk9999(FileSystem* base, StickDesktop* d) : FaultyFileSystem(base), desktop(d) {}
    IoStatus FreeBytes(const std::string& path, int64_t* bytes) override {
      IoStatus s = FaultyFileSystem::FreeBytes(path, bytes);
      if (!desktop->asked.empty() && desktop->asked.back() == 9999) *bytes = 1000;
      return s;
    }
    StickDesktop* desktop;
  } noRoom(a.pc.ctx.files, &a.desktop);
  a.pc.ctx.files = &noRoom;
  EXPECT_EQ(SendStage::SetFull, a.Send());
  // Disk 1 again at the end: the counts go back to what they were, as nothing was sent.
  EXPECT_EQ((std::vector<int>{9999, 1}), a.desktop.asked);
  EXPECT_FALSE(TestFileExists(a.Disk(9999) + "/CONTROL.9999"));
  EXPECT_NE("FINISHED. Please remove your Transfer Disk", a.desktop.statusHistory().back().text);
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  EXPECT_TRUE(contents.lines.empty());
  EXPECT_EQ(EncodeDiskSetCounts(counts), ReadTestFile(a.Disk(1) + "/px_nfiles.dat"));
}

// Disk 9999 is the last one a set can have: a file that does not fit on it is given up there as
// a placeholder, never split into a piece whose continuation could have no disk. The set is then
// full, and the Send is taken back from it.
TEST(CopyToDisksTest, AFileThatMustSplitAtDisk9999IsNotSplit) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  WriteTestFile(a.source + "/BIG.BIN", Pattern(300000, 3));
  const DiskSetCounts counts = LastSendEndedOnDisk9999(a);
  FaultyFileSystem faulty(a.pc.ctx.files);
  a.pc.ctx.files = &faulty;
  std::string control9999;  // what disk 9999 holds when the set is found full
  a.desktop.beforeAnswer = [&](const MessageBox& box) {
    if (box.text.find("Transfer Disk # 9999\"") != std::string::npos) {
      faulty.SetWriteQuota(120000);  // room for records, not for the file
    }
    if (box.text.find("The Transfer Disk set is full") != std::string::npos) {
      control9999 = ReadTestFile(a.Disk(9999) + "/CONTROL.9999");
      faulty.SetWriteQuota(-1);
    }
  };
  a.desktop.ExpectContaining("The Transfer Disk set is full", Answer::Ok);
  EXPECT_EQ(SendStage::SetFull, a.Send());
  EXPECT_EQ(std::string::npos, control9999.find('|')) << control9999;
  EXPECT_NE(std::string::npos, control9999.find("XXXXXXXXXX*23*\r\n")) << control9999;
  for (int disk : a.desktop.asked) EXPECT_LE(disk, 9999);
  // Taken back: nothing of the Send is left on the set.
  EXPECT_EQ("", ReadTestFile(a.Disk(9999) + "/CONTROL.9999"));
  EXPECT_FALSE(TestFileExists(a.Disk(9999) + "/DATA/0000001"));
  EXPECT_EQ(EncodeDiskSetCounts(counts), ReadTestFile(a.Disk(1) + "/px_nfiles.dat"));
}

// Many small files with long names fill a disk with records as much as with data: whatever is
// buffered of records fits the room the reserve keeps, the disk that records fill hands the next
// line on to the next disk, and the counts equal the records on the set. On a 2400 KiB disk
// counted in 4 KiB blocks, and on a real tmpfs disk of that size when running as root.
TEST(CopyToDisksTest, ManySmallRecordsFillDisksAndTheSetStaysWhole) {
  for (bool tmpfs : {false, true}) {
    if (tmpfs && !RunningAsRoot()) continue;
    SCOPED_TRACE(tmpfs ? "tmpfs" : "counted");
    TempDir set;
    SendingComputer a("pc1", 1, set.path(), tmpfs ? "size=2400k" : nullptr);
    std::unique_ptr<SmallDisks> small;
    if (!tmpfs) {
      small = std::make_unique<SmallDisks>(a.pc.ctx.files, a.desktop.stick, 2400 * 1024);
      a.pc.ctx.files = small.get();
    }
    for (int i = 0; i < 900; ++i) {
      WriteTestFile(a.source + "/F/" + std::string(146, 'n') + std::to_string(1000 + i),
                    std::string(100, 'x'));
    }
    ASSERT_EQ(SendStage::Finished, a.Send());
    ASSERT_GE(a.desktop.asked.size(), 1u);
    const int disks = *std::max_element(a.desktop.asked.begin(), a.desktop.asked.end());
    EXPECT_GE(disks, 2);  // 900 files take 3600 KiB in blocks
    const DiskSetContents contents = ReadDiskSet(a.Disks(disks));
    EXPECT_EQ(901, contents.recordsWithoutPiece);
    EXPECT_EQ(900u, contents.files.size());
    EXPECT_EQ(0, contents.placeholders);
    const DiskSetCounts counts = DecodeDiskSetCounts(ReadTestFile(a.Disk(1) + "/px_nfiles.dat"));
    EXPECT_EQ(901, counts.pendingRecords[1]);
    EXPECT_EQ(901, counts.pendingRecords[2]);
    for (int n = 1; n <= disks; ++n) EXPECT_FALSE(TestFileExists(a.Disk(n) + "/px_reserve")) << n;
  }
}

}  // namespace
}  // namespace px
