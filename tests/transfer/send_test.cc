#include "transfer/send.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include "disk_set_check.h"
#include "disks/disk_files.h"
#include "send_fixture.h"
#include "small_disks.h"
#include "support/faulty_files.h"
#include "transfer/action_items.h"

namespace px {
namespace {

std::string CountsOf(const std::string& disk1) { return ReadTestFile(disk1 + "/px_nfiles.dat"); }

DiskSetCounts ReadCounts(const std::string& disk1) { return DecodeDiskSetCounts(CountsOf(disk1)); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(SendTest, OneDiskSetHoldsRecordsDataAndCounts) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  WriteTestFile(a.source + "/LETTERS/LETTER.DOC", Pattern(700, 1));
  SetTestFileTime(a.source + "/LETTERS/LETTER.DOC", 2003, 3, 7, 9, 5, 2);
  WriteTestFile(a.source + "/LETTERS/EMPTY", "");
  SetTestFileTime(a.source + "/LETTERS/EMPTY", 2003, 3, 7, 9, 5, 3);
  ASSERT_EQ(SendStage::Finished, a.Send());

  const std::string disk1 = a.Disk(1);
  EXPECT_EQ((std::vector<std::string>{
                " +d C:\\LETTERS*23*",
                " +\xBB           0  3-07-03  9:05:03 EMPTY <0000001>*23*",
                " +\xBB         700  3-07-03  9:05:02 LETTER.DOC <0000002>*23*",
            }),
            Lines(ReadTestFile(disk1 + "/CONTROL.0001")));
  EXPECT_EQ(Pattern(700, 1), ReadTestFile(disk1 + "/DATA/0000002"));
  EXPECT_EQ("", ReadTestFile(disk1 + "/DATA/0000001"));
  EXPECT_FALSE(TestFileExists(disk1 + "/px_reserve"));
  DiskSetCounts counts = ReadCounts(disk1);
  EXPECT_EQ('W', counts.writerKind);
  EXPECT_EQ(1, counts.writerId);
  EXPECT_EQ(2, counts.lastDataNumber);
  EXPECT_EQ((std::array<int32_t, 4>{0, 3, 3, 0}),
            (std::array<int32_t, 4>{counts.pendingRecords[0], counts.pendingRecords[1],
                                    counts.pendingRecords[2], counts.pendingRecords[3]}));
  EXPECT_EQ("   1\r\n", ReadTestFile(a.pc.ctx.programFolder + "/px_lastdisk.dat"));
  EXPECT_EQ("FINISHED. Please remove your Transfer Disk", a.desktop.statusHistory().back().text);

  // The next Send of the same computer: a deletion, and nothing to copy.
  ASSERT_EQ(0, unlink((a.source + "/LETTERS/EMPTY").c_str()));
  ASSERT_EQ(SendStage::Finished, a.Send());
  std::vector<std::string> lines = Lines(ReadTestFile(disk1 + "/CONTROL.0001"));
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ(" +d C:\\LETTERS*23*", lines[3]);
  EXPECT_EQ(" +\xD7           0  3-07-03  9:05:03 EMPTY*23*", lines[4]);
  EXPECT_EQ(5, ReadCounts(disk1).pendingRecords[1]);
  EXPECT_EQ(2, ReadCounts(disk1).lastDataNumber);

  // Nothing changed: nothing is written to the disk.
  const std::string control = ReadTestFile(disk1 + "/CONTROL.0001");
  a.desktop.ExpectContaining("There are no files to transfer.", Answer::Ok);
  EXPECT_EQ(SendStage::NothingToSend, a.Send());
  EXPECT_EQ(control, ReadTestFile(disk1 + "/CONTROL.0001"));
  EXPECT_EQ("FINISHED. Please remove your Transfer Disk", a.desktop.statusHistory().back().text);
}

TEST(SendTest, TwoComputersSendBeforeAnyReceive) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  SendingComputer b("pc2", 2, set.path());
  WriteTestFile(a.source + "/A1.TXT", "one");
  WriteTestFile(a.source + "/A2.TXT", "two");
  WriteTestFile(b.source + "/B.TXT", "three");
  ASSERT_EQ(SendStage::Finished, a.Send());
  b.desktop.Insert(1);
  ASSERT_EQ(SendStage::Finished, b.Send());

  const std::vector<std::string> disks = a.Disks(1);
  const DiskSetContents contents = ReadDiskSet(disks);
  ASSERT_EQ(3u, contents.files.size());
  EXPECT_EQ("A1.TXT", contents.files[0].name);
  EXPECT_EQ(1, contents.files[0].dataNumber);
  EXPECT_EQ("B.TXT", contents.files[2].name);
  EXPECT_EQ(3, contents.files[2].dataNumber);  // continues after the first Send's numbers
  EXPECT_EQ("three", contents.files[2].bytes);
  EXPECT_EQ(" +d C:*23*", contents.lines[0]);
  EXPECT_EQ(" +d C:*13*", contents.lines[3]);
  DiskSetCounts counts = ReadCounts(disks[1]);
  EXPECT_EQ(2, counts.writerId);
  EXPECT_EQ(3, counts.lastDataNumber);
  EXPECT_EQ(2, counts.pendingRecords[0]);      // computer 1: the second Send's 2 lines
  EXPECT_EQ(3, counts.pendingRecords[1]);      // computer 2: the first Send's 3 lines
  EXPECT_EQ(3 + 2, counts.pendingRecords[2]);  // computer 3: both
}

TEST(SendTest, ReviewKeepsMarkedItemsAndSelectionsOnly) {
  TempDir set;
  SendingComputer a("pc1", 1, set.path());
  a.pc.ctx.settings.sendReviewList = kTrue;
  WriteTestFile(a.source + "/D/KEEP.TXT", "k");
  WriteTestFile(a.source + "/D/SKIP.TXT", "s");
  ASSERT_EQ(SendStage::AwaitingReview, a.Send());
  ActionItemTable& table = a.pc.ctx.actionItems;
  ASSERT_EQ(3u, table.RowCount());
  EXPECT_EQ("C:\\D", table.Name(1));
  EXPECT_EQ("SKIP.TXT", table.Name(3));
  EXPECT_EQ("          1", table.SizeText(3));
  table.rows[3].sendMark = ' ';
  table.rows[2].rowSelected = 's';
  EXPECT_TRUE(a.desktop.shown().empty());  // no disk touched before the user goes on
  ASSERT_EQ(SendStage::Finished, ContinueSend(a.pc.ctx));
  EXPECT_FALSE(table.loaded);
  const DiskSetContents contents = ReadDiskSet(a.Disks(1));
  ASSERT_EQ(2u, contents.lines.size());
  EXPECT_EQ("s+\xBB", contents.lines[1].substr(0, 3));
  EXPECT_EQ(2, ReadCounts(a.Disk(1)).pendingRecords[1]);
  EXPECT_EQ(1, ReadCounts(a.Disk(1)).lastDataNumber);
}

TEST(SendTest, VanishedFileAndLinkAfterTheCompareBecomePlaceholders) {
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
  ASSERT_EQ(SendStage::FilesLeftOut, ContinueSend(a.pc.ctx));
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

TEST(SendTest, LargeFilesArriveWholeInBlocksAndChunks) {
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

TEST(SendTest, ComputerWithoutAnIdSendsNothing) {
  TempDir set;
  SendingComputer a("pc1", 0, set.path());
  WriteTestFile(a.source + "/X.TXT", "x");
  WriteTestFile(a.pc.ctx.programFolder + "/XinList.num", "      1\r\n");
  const std::string fileList = ReadTestFile(a.pc.ctx.programFolder + "/FILELIST.C");
  a.desktop.ExpectContaining("no Computer ID #", Answer::Ok);
  EXPECT_EQ(SendStage::Refused, a.Send());
  EXPECT_TRUE(a.desktop.asked.empty());
  std::unique_ptr<DirectoryReader> disk;
  ASSERT_EQ(kIoOk, a.pc.ctx.files->OpenDirectory(a.Disk(1), &disk));
  RawEntry entry;
  while (disk->Next(&entry)) {
    if (entry.name != kBlankDiskLabel) ADD_FAILURE() << "written on the disk: " << entry.name;
  }
  // No scan ran and the received changes are still kept from being sent back.
  EXPECT_EQ(fileList, ReadTestFile(a.pc.ctx.programFolder + "/FILELIST.C"));
  EXPECT_TRUE(TestFileExists(a.pc.ctx.programFolder + "/XinList.num"));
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

TEST(SendTest, ASetNeedingDisk10000StopsReadable) {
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
TEST(SendTest, AFileThatMustSplitAtDisk9999IsNotSplit) {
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
TEST(SendTest, ManySmallRecordsFillDisksAndTheSetStaysWhole) {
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
