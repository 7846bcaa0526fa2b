// Sends onto real small filesystems: tmpfs mounts of a few hundred KiB as the disks of a set,
// put into the Transfer Drive in turn. They need root; without it the tests are skipped.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "disk_set_check.h"
#include "send_fixture.h"
#include "support/faulty_files.h"

namespace px {
namespace {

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

TEST_F(MultiDiskTest, DiskWithTooLittleRoomIsPassedOver) {
  SendingComputer a("pc1", 1, set.path(), "size=300k");
  // Disk 2 is nearly full already (a marker, and 40 KiB left).
  WriteTestFile(a.Disk(2) + "/px_diskID.0002", "");
  struct statvfs vfs;
  ASSERT_EQ(0, statvfs(a.Disk(2).c_str(), &vfs));
  WriteTestFile(a.Disk(2) + "/other", std::string(vfs.f_bavail * vfs.f_frsize - 40960, 'o'));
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

}  // namespace
}  // namespace px
