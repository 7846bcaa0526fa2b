/*
 * Tests of Send that each run one or two SendingComputer objects whose Transfer Disks share one
 * TempDir. Each test writes source files, calls Send, and then checks what lands on disk 1. That
 * means the CONTROL.0001 lines, the DATA files named by data number, and the counts decoded from
 * px_nfiles.dat. The desktop's expected questions are set before each Send that must ask them.
 */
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

// Raw bytes of the counts file that Send keeps on the first disk of the set.
std::string CountsOf(const std::string& disk1) { return ReadTestFile(disk1 + "/px_nfiles.dat"); }

DiskSetCounts ReadCounts(const std::string& disk1) { return DecodeDiskSetCounts(CountsOf(disk1)); }

// Splits text at each CRLF and drops the separators, so "a\r\nb\r\n" gives {"a", "b"}.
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
  // Records come in name order, EMPTY before LETTER.DOC, and data numbers follow that order, so
  // the empty file's data is 0000001.
  EXPECT_EQ((std::vector<std::string>{
                " +d C:\\LETTERS*23*",
                " +\xBB           0  3-07-03  9:05:03 EMPTY <0000001>*23*",
                " +\xBB         700  3-07-03  9:05:02 LETTER.DOC <0000002>*23*",
            }),
            Lines(ReadTestFile(disk1 + "/CONTROL.0001")));
  EXPECT_EQ(Pattern(700, 1), ReadTestFile(disk1 + "/DATA/0000002"));
  EXPECT_EQ("", ReadTestFile(disk1 + "/DATA/0000001"));
  EXPECT_FALSE(TestFileExists(disk1 + "/px_reserve"));
  // The counts name this computer as writer 'W' 1, and the highest data number used is 2.
  DiskSetCounts counts = ReadCounts(disk1);
  EXPECT_EQ('W', counts.writerKind);
  EXPECT_EQ(1, counts.writerId);
  EXPECT_EQ(2, counts.lastDataNumber);
  // Index 0 is the sender's own slot and stays 0, while the 3 new control lines are pending at
  // indexes 1 and 2.
  EXPECT_EQ((std::array<int32_t, 4>{0, 3, 3, 0}),
            (std::array<int32_t, 4>{counts.pendingRecords[0], counts.pendingRecords[1],
                                    counts.pendingRecords[2], counts.pendingRecords[3]}));
  EXPECT_EQ("   1\r\n", ReadTestFile(a.pc.ctx.programFolder + "/px_lastdisk.dat"));
  EXPECT_EQ("FINISHED. Please remove your Transfer Disk", a.desktop.statusHistory().back().text);

  // The next Send of the same computer: a deletion, and nothing to copy.
  ASSERT_EQ(0, unlink((a.source + "/LETTERS/EMPTY").c_str()));
  // The second Send appends to the same control file rather than starting a new one.
  ASSERT_EQ(SendStage::Finished, a.Send());
  std::vector<std::string> lines = Lines(ReadTestFile(disk1 + "/CONTROL.0001"));
  // 3 earlier lines plus a folder line and a deletion line make 5. The deletion marker \xD7
  // carries no data number, so lastDataNumber stays 2.
  ASSERT_EQ(5u, lines.size());
  EXPECT_EQ(" +d C:\\LETTERS*23*", lines[3]);
  EXPECT_EQ(" +\xD7           0  3-07-03  9:05:03 EMPTY*23*", lines[4]);
  EXPECT_EQ(5, ReadCounts(disk1).pendingRecords[1]);
  EXPECT_EQ(2, ReadCounts(disk1).lastDataNumber);

  // Nothing changed: nothing is written to the disk.
  const std::string control = ReadTestFile(disk1 + "/CONTROL.0001");
  // The answer is queued before Send, because Send asks this question while it runs.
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
  // The second computer inserts disk 1 itself before it sends.
  b.desktop.Insert(1);
  ASSERT_EQ(SendStage::Finished, b.Send());

  const std::vector<std::string> disks = a.Disks(1);
  const DiskSetContents contents = ReadDiskSet(disks);
  ASSERT_EQ(3u, contents.files.size());
  EXPECT_EQ("A1.TXT", contents.files[0].name);
  EXPECT_EQ(1, contents.files[0].dataNumber);
  EXPECT_EQ("B.TXT", contents.files[2].name);
  // Data numbers are shared by the whole set, so B.TXT gets 3 after A1 and A2 took 1 and 2.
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

TEST(SendTest, ComputerWithoutAnIdSendsNothing) {
  TempDir set;
  // Computer ID 0 means the computer has no ID, and Send must refuse before scanning or touching
  // the disk.
  SendingComputer a("pc1", 0, set.path());
  WriteTestFile(a.source + "/X.TXT", "x");
  // A received-changes count file is planted so the test can check that a refused Send leaves it
  // in place.
  WriteTestFile(a.pc.ctx.programFolder + "/XinList.num", "      1\r\n");
  const std::string fileList = ReadTestFile(a.pc.ctx.programFolder + "/FILELIST.C");
  a.desktop.ExpectContaining("no Computer ID #", Answer::Ok);
  EXPECT_EQ(SendStage::Refused, a.Send());
  EXPECT_TRUE(a.desktop.asked.empty());
  std::unique_ptr<DirectoryReader> disk;
  ASSERT_EQ(kIoOk, a.pc.ctx.files->OpenDirectory(a.Disk(1), &disk));
  RawEntry entry;
  while (disk->Next(&entry)) {
    // Only the blank disk label may sit on the disk after a refused Send.
    if (entry.name != kBlankDiskLabel) ADD_FAILURE() << "written on the disk: " << entry.name;
  }
  // No scan ran and the received changes are still kept from being sent back.
  EXPECT_EQ(fileList, ReadTestFile(a.pc.ctx.programFolder + "/FILELIST.C"));
  EXPECT_TRUE(TestFileExists(a.pc.ctx.programFolder + "/XinList.num"));
}

}  // namespace
}  // namespace px
