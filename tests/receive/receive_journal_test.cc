#include "receive/receive_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/test_computer.h"

namespace px {
namespace {

constexpr char kSep = '\x1f';

// On the heap: a run holds its database lookup, which does not move.
std::unique_ptr<ReceiveRun> RunOnDisk(int disk, int32_t count, const std::string& folder,
                                      char answer) {
  auto owned = std::make_unique<ReceiveRun>();
  ReceiveRun& run = *owned;
  run.diskNumber = disk;
  run.myFileCount = count;
  run.skippedDisks = 1;
  run.folder.currentFolder = folder;
  run.folder.currentDrive = 'D';
  run.folder.folderAnswer = answer;
  return owned;
}

PendingSplit BigVideo() {
  PendingSplit split;
  split.dataNumber = 4711;
  split.key = " 3000000000 12/16/26 10:00:00";
  split.lastDisk = 2;
  split.folder.currentFolder = "D:\\Videos\\";
  split.folder.currentDrive = 'D';
  split.folder.folderAnswer = 'A';
  split.write.target = "D:\\Videos\\big video.mkv";
  split.write.hostTarget = "/home/u/Videos/big video.mkv";
  split.write.temp = "/home/u/Videos/.px_temp_1";
  split.write.written = 1'500'000'000;
  split.write.size = 3'000'000'000;
  split.write.time = {2026, 12, 16, 10, 0, 0};
  split.write.keepBits = 0640;
  return split;
}

// A whole journal of two disks, written through the writer and read back field by field.
TEST(ReceiveJournal, WhatIsWrittenReadsBack) {
  TestComputer pc;
  const std::string path = pc.ctx.programFolder + "/" + kJournalName;
  {
    ReceiveJournal journal(pc.ctx);
    journal.Begin(9);
    journal.DiskBegun(*RunOnDisk(1, 9, "D:\\Photos\\", 'Y'), 1234, 1'700'000'000'123'456'789);
    journal.RecordDone(0);
    journal.SplitNow(1, BigVideo());
    journal.FolderQueued(2, "D:\\Old folder\\");
    journal.Committing(*RunOnDisk(1, 5, "D:\\Videos\\", 'A'));
  }
  JournalState st = ReadJournal(pc.ctx);
  ASSERT_TRUE(st.found);
  EXPECT_EQ(1, st.disk);
  EXPECT_EQ(1, st.skipped);
  EXPECT_EQ(1234, st.controlSize);
  EXPECT_EQ(1'700'000'000'123'456'789, st.controlTime);
  EXPECT_EQ(9, st.diskStartCount);
  EXPECT_EQ("D:\\Photos\\", st.diskStartFolder.currentFolder);
  EXPECT_EQ('Y', st.diskStartFolder.folderAnswer);
  EXPECT_EQ(3, st.done);
  EXPECT_TRUE(st.committed);
  EXPECT_EQ(5, st.count);
  EXPECT_EQ("D:\\Videos\\", st.folder.currentFolder);
  EXPECT_EQ('D', st.folder.currentDrive);
  EXPECT_EQ(std::vector<std::string>{"D:\\Old folder\\"}, st.folderRemovals);
  ASSERT_EQ(1u, st.splits.size());
  const PendingSplit& s = st.splits[0];
  const PendingSplit want = BigVideo();
  EXPECT_EQ(want.dataNumber, s.dataNumber);
  EXPECT_EQ(want.key, s.key);
  EXPECT_EQ(want.lastDisk, s.lastDisk);
  EXPECT_EQ(want.folder.currentFolder, s.folder.currentFolder);
  EXPECT_EQ('A', s.folder.folderAnswer);
  EXPECT_EQ(want.write.target, s.write.target);
  EXPECT_EQ(want.write.hostTarget, s.write.hostTarget);
  EXPECT_EQ(want.write.temp, s.write.temp);
  EXPECT_EQ(want.write.written, s.write.written);
  EXPECT_EQ(want.write.size, s.write.size);
  EXPECT_EQ(2026, s.write.time.year);
  EXPECT_EQ(16, s.write.time.day);
  EXPECT_EQ(0640, s.write.keepBits);
  EXPECT_FALSE(s.ended);

  // Disk 2: the split ends there; a third disk forgets it. Finish removes the journal.
  {
    ReceiveJournal journal(pc.ctx);
    journal.DiskBegun(*RunOnDisk(2, 5, "D:\\Videos\\", 'A'), 10, 20);
    journal.SplitEnded(0, 4711);
    st = ReadJournal(pc.ctx);
    EXPECT_EQ(2, st.disk);
    EXPECT_EQ(1, st.done);
    EXPECT_FALSE(st.committed);
    ASSERT_EQ(1u, st.splits.size());
    EXPECT_TRUE(st.splits[0].ended);
    journal.DiskBegun(*RunOnDisk(3, 4, "", ' '), 10, 20);
    EXPECT_TRUE(ReadJournal(pc.ctx).splits.empty());
    journal.Finish();
  }
  EXPECT_FALSE(TestFileExists(path));
  EXPECT_FALSE(ReadJournal(pc.ctx).found);
}

// A process killed in the middle of a write leaves a torn last line: cut at every byte, the
// journal reads as its whole lines before the cut. A line that does not parse ends the reading.
TEST(ReceiveJournal, TornOrDamagedLinesEndTheReading) {
  TestComputer pc;
  const std::string path = pc.ctx.programFolder + "/" + kJournalName;
  {
    ReceiveJournal journal(pc.ctx);
    journal.Begin(7);
    journal.DiskBegun(*RunOnDisk(1, 7, "D:\\", 'N'), 100, 200);
    journal.RecordDone(0);
    journal.SplitNow(1, BigVideo());
    journal.RecordDone(12);
    journal.FolderQueued(13, "D:\\gone\\");
    journal.Committing(*RunOnDisk(1, 0, "D:\\", 'N'));
  }
  const std::string whole = ReadTestFile(path);
  // The state after each whole line: (found, done, splits, removals, committed).
  struct Seen {
    bool found;
    int done;
    size_t splits, removals;
    bool committed;
  };
  const Seen afterLines[] = {{false, 0, 0, 0, false}, {true, 0, 0, 0, false},
                             {true, 0, 0, 0, false},  {true, 1, 0, 0, false},
                             {true, 2, 1, 0, false},  {true, 13, 1, 0, false},
                             {true, 14, 1, 1, false}, {true, 14, 1, 1, true}};
  int lines = 0;
  for (size_t cut = 0; cut <= whole.size(); ++cut) {
    WriteTestFile(path, whole.substr(0, cut));
    const JournalState st = ReadJournal(pc.ctx);
    const Seen& want = afterLines[lines];
    EXPECT_EQ(want.found, st.found) << cut;
    EXPECT_EQ(want.done, st.done) << cut;
    EXPECT_EQ(want.splits, st.splits.size()) << cut;
    EXPECT_EQ(want.removals, st.folderRemovals.size()) << cut;
    EXPECT_EQ(want.committed, st.committed) << cut;
    if (cut < whole.size() && whole[cut] == '\n') ++lines;
  }
  ASSERT_EQ(7, lines);

  const std::string begin = std::string("B") + kSep + "7\n" + "D" + kSep + "1" + kSep + "7" + kSep +
                            "0" + kSep + "100" + kSep + "200" + kSep + "D:\\" + kSep + "D" + kSep +
                            "0" + kSep + "N\n";
  const std::string damaged[] = {
      std::string("K") + kSep + "x1\n",          // not a number
      std::string("K") + kSep + "7000000000\n",  // no record's index (would wrap)
      std::string("K") + kSep + "-5\n",
      std::string("C") + kSep + "2" + kSep + "0" + kSep + "D:\\" + kSep + "D" + kSep + "0" + kSep +
          "N\n",                                        // commits a disk that was not begun
      std::string("Q") + kSep + "1\n",                  // no such tag
      std::string("S") + kSep + "1" + kSep + "4711\n",  // a split without its fields
  };
  for (const std::string& bad : damaged) {
    WriteTestFile(path, begin + bad + "K" + kSep + "5\n");
    const JournalState st = ReadJournal(pc.ctx);
    EXPECT_TRUE(st.found);
    EXPECT_EQ(1, st.disk);
    // Neither the damaged line nor the one after it is taken.
    EXPECT_EQ(0, st.done) << bad;
    EXPECT_FALSE(st.committed) << bad;
  }
  // Lines before the first "B" describe no run.
  WriteTestFile(path, std::string("K") + kSep + "3\n" + begin);
  EXPECT_FALSE(ReadJournal(pc.ctx).found);
}

}  // namespace
}  // namespace px
