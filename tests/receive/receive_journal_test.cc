// The crash journal, and the Receive that carries on where a stopped, interrupted or killed
// one left off.
#include "receive/receive_journal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/messages.h"
#include "receive/receive_files.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"
#include "support/test_computer.h"

namespace px {

namespace journal {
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
    ReceiveJournal journal(ReceiveSetupOf(pc.ctx));
    journal.Begin(9);
    journal.DiskBegun(*RunOnDisk(1, 9, "D:\\Photos\\", 'Y'), 1234, 1'700'000'000'123'456'789);
    journal.RecordDone(0);
    journal.SplitNow(1, BigVideo());
    journal.FolderQueued(2, "D:\\Old folder\\");
    journal.Committing(*RunOnDisk(1, 5, "D:\\Videos\\", 'A'));
  }
  JournalState st = ReadJournal(ReceiveSetupOf(pc.ctx));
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
    ReceiveJournal journal(ReceiveSetupOf(pc.ctx));
    journal.DiskBegun(*RunOnDisk(2, 5, "D:\\Videos\\", 'A'), 10, 20);
    journal.SplitEnded(0, 4711);
    st = ReadJournal(ReceiveSetupOf(pc.ctx));
    EXPECT_EQ(2, st.disk);
    EXPECT_EQ(1, st.done);
    EXPECT_FALSE(st.committed);
    ASSERT_EQ(1u, st.splits.size());
    EXPECT_TRUE(st.splits[0].ended);
    journal.DiskBegun(*RunOnDisk(3, 4, "", ' '), 10, 20);
    EXPECT_TRUE(ReadJournal(ReceiveSetupOf(pc.ctx)).splits.empty());
    journal.Finish();
  }
  EXPECT_FALSE(TestFileExists(path));
  EXPECT_FALSE(ReadJournal(ReceiveSetupOf(pc.ctx)).found);
}

// A process killed in the middle of a write leaves a torn last line: cut at every byte, the
// journal reads as its whole lines before the cut. A line that does not parse ends the reading.
TEST(ReceiveJournal, TornOrDamagedLinesEndTheReading) {
  TestComputer pc;
  const std::string path = pc.ctx.programFolder + "/" + kJournalName;
  {
    ReceiveJournal journal(ReceiveSetupOf(pc.ctx));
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
    const JournalState st = ReadJournal(ReceiveSetupOf(pc.ctx));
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
    const JournalState st = ReadJournal(ReceiveSetupOf(pc.ctx));
    EXPECT_TRUE(st.found);
    EXPECT_EQ(1, st.disk);
    // Neither the damaged line nor the one after it is taken.
    EXPECT_EQ(0, st.done) << bad;
    EXPECT_FALSE(st.committed) << bad;
  }
  // Lines before the first "B" describe no run.
  WriteTestFile(path, std::string("K") + kSep + "3\n" + begin);
  EXPECT_FALSE(ReadJournal(ReceiveSetupOf(pc.ctx)).found);
}

}  // namespace
}  // namespace journal

// A Receive that does not get to its end: stopped by the user, its disk taken out, killed and
// the disk received by another computer meanwhile, or ended at a disk prompt. Each time the
// next Receive brings in the rest, every file exactly once, and the disk ends clean.
namespace interrupted {
namespace {

const LocalTime kT = MakeLocalTime(2010, 10, 10, 10, 10, 10);
const LocalTime kLater = MakeLocalTime(2012, 12, 12, 12, 12, 12);
constexpr int kFiles = 12;

std::string Content(int i) { return "file " + std::to_string(i) + std::string(size_t(i), '.'); }

// Disk 1: files for computers 2 and 3, an update of a file that is newer on each computer (so
// its question shows whether it was applied twice), files for 3 alone.
int MakeSet(DiskSet& disks) {
  disks.AddRecord(1, FolderRecord("C:\\Set", "*23*"));
  for (int i = 1; i <= kFiles; ++i) {
    disks.AddRecord(1,
                    FileRecord("f" + std::to_string(i), int64_t(Content(i).size()), kT, i, "*23*"));
    disks.AddData(1, i, Content(i));
  }
  disks.AddRecord(1, FileRecord("newer.txt", 3, kT, 50, "*23*", kUpdatedMark));
  disks.AddData(1, 50, "NEW");
  disks.AddRecord(1, FolderRecord("C:\\Three", "*3*"));
  disks.AddRecord(1, FileRecord("t.txt", 1, kT, 60, "*3*"));
  disks.AddData(1, 60, "t");
  const int common = kFiles + 2;
  disks.SetCounts({{2, common}, {3, common + 2}});
  return common;
}

void PrepareComputer(Receiver& r) {
  WriteTestFile(r.C("Set/newer.txt"), "OLD");
  SetTestFileTime(r.C("Set/newer.txt"), 2012, 12, 12, 12, 12, 12);
}

// The newer-file question, asked once and answered Yes, over all runs of a computer.
void ExpectNewerQuestion(Receiver& r) {
  r.desktop().ExpectContaining("C:\\Set\\newer.txt\r\rWould you like to replace", Answer::Yes);
}

// The set for computers 2 and 3 of the group, both with their older copy of newer.txt; computer
// 3 answers the question about it, computer 2 when `bAnswers`.
struct TwoReceivers {
  explicit TwoReceivers(bool bAnswers) {
    MakeSet(disks);
    PrepareComputer(b);
    PrepareComputer(third);
    if (bAnswers) ExpectNewerQuestion(b);
    ExpectNewerQuestion(third);
  }
  DiskSet disks;
  Receiver b{disks, 2};
  Receiver third{disks, 3};
};

void CheckComputer(Receiver& r) {
  for (int i = 1; i <= kFiles; ++i) {
    EXPECT_EQ(Content(i), ReadTestFile(r.C("Set/f" + std::to_string(i)))) << i;
  }
  EXPECT_EQ("NEW", ReadTestFile(r.C("Set/newer.txt")));
  EXPECT_FALSE(TestFileExists(r.ctx().programFolder + "/px_receive.jnl"));
}

void CheckDiskClean(DiskSet& disks) {
  EXPECT_EQ("", disks.Control(1));
  for (int32_t d : {1, 2, 3, 50, 60}) EXPECT_FALSE(disks.HasData(1, d)) << d;
  EXPECT_EQ(0, disks.Count(2));
  EXPECT_EQ(0, disks.Count(3));
}

// What a process that died would have lost with its memory.
void Forget(Receiver& r) {
  r.ctx().exclusions = ExclusionList();
  r.ctx().receivedChanges = ReceivedChanges();
}

// Passes everything to the disk-swapping desktop; after `pumpsBefore` pumps it asks the run to
// stop, or takes the disk out of the drive; a prompt for the disk taken out is answered by
// putting it back, or with Cancel. It answers the newer-file question Yes and counts it.
class EventDesktop : public DiskSwappingDesktop {
 public:
  enum class Event { Stop, TakeOut };
  EventDesktop(DiskSet& disks, Receiver& r, Event event, int pumpsBefore, bool putBack)
      : DiskSwappingDesktop(disks, r.swapper),
        disks_(disks),
        event_(event),
        pumpsLeft_(pumpsBefore),
        putBack_(putBack) {}
  int promptsAfterEvent = 0;
  int newerQuestions = 0;
  int leftOutBoxes = 0;
  bool happened() const { return pumpsLeft_ < 0; }
  void Disarm() { armed_ = false; }

  void PumpMessages() override {
    if (pumpsLeft_-- != 0) return;
    if (event_ == Event::TakeOut) disks_.Insert(0);
  }
  bool StopRequested() override { return armed_ && event_ == Event::Stop && happened(); }
  Answer ShowMessageBox(const MessageBox& box) override {
    if (box.text.find("C:\\Set\\newer.txt\r\rWould you like to replace") != std::string::npos) {
      ++newerQuestions;
      return Answer::Yes;
    }
    if (box.text.find("were not received") != std::string::npos) {
      ++leftOutBoxes;
      return Answer::Ok;
    }
    if (armed_ && happened() && box.text.find("Please insert the") != std::string::npos) {
      ++promptsAfterEvent;
      if (!putBack_) return Answer::Cancel;
    }
    return DiskSwappingDesktop::ShowMessageBox(box);
  }

 private:
  DiskSet& disks_;
  Event event_;
  int pumpsLeft_;
  bool putBack_;
  bool armed_ = true;
};

TEST(Interrupted, StopOrDiskTakenOutLeavesTheRestForTheNextReceive) {
  struct Case {
    const char* name;
    EventDesktop::Event event;
    bool putBack;
  };
  const Case cases[] = {
      {"stop", EventDesktop::Event::Stop, false},
      {"disk taken out, not put back", EventDesktop::Event::TakeOut, false},
      {"disk taken out and put back when asked", EventDesktop::Event::TakeOut, true},
  };
  for (const Case& c : cases) {
    for (int at = 3; at < 60; at += 7) {
      SCOPED_TRACE(std::string(c.name) + ", after pump " + std::to_string(at));
      TwoReceivers set(false);
      DiskSet& disks = set.disks;
      Receiver& b = set.b;
      Receiver& third = set.third;
      EventDesktop events(disks, b, c.event, at, c.putBack);
      b.ctx().ui.desktop = &events;
      const RunOutcome outcome = ReceiveFiles(ReceiveSetupOf(b.ctx()));
      if (!events.happened()) {
        EXPECT_EQ(RunOutcome::Done, outcome);  // done before the event
      } else if (c.event == EventDesktop::Event::Stop) {
        EXPECT_EQ(RunOutcome::Stopped, outcome);
        EXPECT_EQ(0, events.promptsAfterEvent);
      } else {
        EXPECT_EQ(1, events.promptsAfterEvent) << "one question for the disk, not one per file";
        EXPECT_EQ(c.putBack ? RunOutcome::Done : RunOutcome::LeftOut, outcome);
        EXPECT_EQ(c.putBack ? 0 : 1, events.leftOutBoxes);
      }
      if (outcome != RunOutcome::Done) {
        // The rest waits on the disk, and the next Receive brings it in.
        EXPECT_TRUE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
        EXPECT_NE(std::string::npos, disks.Control(1).find("*23*"));
        Forget(b);
        events.Disarm();
        EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));
      }
      // Asked again only when its data could not be read after the Yes (the disk was gone).
      EXPECT_GE(events.newerQuestions, 1);
      EXPECT_LE(events.newerQuestions,
                c.event == EventDesktop::Event::TakeOut && !c.putBack ? 2 : 1);
      b.ctx().ui.desktop = &b.swapper;
      CheckComputer(b);
      EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_leftout.txt"));
      ReceiveFiles(ReceiveSetupOf(third.ctx()));
      CheckComputer(third);
      EXPECT_EQ("t", ReadTestFile(third.C("Three/t.txt")));
      CheckDiskClean(disks);
    }
  }
}

struct Crash {};

// Dies at pump `pumps` (never when negative), or at the first error box about the control
// file, once that box was shown.
class CrashingDesktop : public DiskSwappingDesktop {
 public:
  CrashingDesktop(DiskSet& disks, Receiver& r, int pumps)
      : DiskSwappingDesktop(disks, r.swapper), pumpsLeft_(pumps) {}
  void PumpMessages() override {
    if (pumpsLeft_-- == 0) throw Crash{};
  }
  Answer ShowMessageBox(const MessageBox& box) override {
    Answer answer = DiskSwappingDesktop::ShowMessageBox(box);
    if (box.text.find("error below occurred while writing to file:\rA:\\CONTROL") !=
        std::string::npos) {
      throw Crash{};
    }
    return answer;
  }

 private:
  int pumpsLeft_;
};

// Killed in the middle of the disk; the other computer receives the same disk (its records
// change under the dead run's journal); then the first computer runs again.
TEST(Interrupted, KilledThenTheDiskChangesByAnotherReceiveThenRunAgain) {
  for (int at = 5; at < 60; at += 6) {
    SCOPED_TRACE("killed at pump " + std::to_string(at));
    TwoReceivers set(true);
    DiskSet& disks = set.disks;
    Receiver& b = set.b;
    Receiver& third = set.third;
    CrashingDesktop crashing(disks, b, at);
    b.ctx().ui.desktop = &crashing;
    bool crashed = false;
    try {
      ReceiveFiles(ReceiveSetupOf(b.ctx()));
    } catch (const Crash&) {
      crashed = true;
    }
    b.ctx().ui.desktop = &b.swapper;
    Forget(b);
    ReceiveFiles(ReceiveSetupOf(third.ctx()));
    CheckComputer(third);
    if (crashed) {
      EXPECT_NE(std::string::npos, disks.Control(1).find("*2 *"));
      ReceiveFiles(ReceiveSetupOf(b.ctx()));
    }
    CheckComputer(b);
    CheckDiskClean(disks);
  }
}

// Dies while blanking its character on the disk, after every record was applied: some records
// name it still, some not. Run again (with or without another computer's Receive between), it
// finishes the disk without receiving anything twice.
TEST(Interrupted, KilledWhileBlankingItsCharacter) {
  for (int blanksWritten : {0, 3}) {
    for (bool otherBetween : {false, true}) {
      SCOPED_TRACE(std::to_string(blanksWritten) + " blanks written, " +
                   (otherBetween ? "other computer between" : "alone"));
      TwoReceivers set(true);
      DiskSet& disks = set.disks;
      Receiver& b = set.b;
      Receiver& third = set.third;
      FaultyFileSystem faulty(b.ctx().files);
      faulty.FailAfterBytes(FileCall::Write, blanksWritten, kIoWriteError, "CONTROL.0001", -1);
      FileSystem* real = b.ctx().files;
      b.ctx().files = &faulty;
      CrashingDesktop crashing(disks, b, -1);
      b.ctx().ui.desktop = &crashing;
      b.desktop().ExpectContaining("writing to file:\rA:\\CONTROL.0001", Answer::Retry);
      EXPECT_THROW(ReceiveFiles(ReceiveSetupOf(b.ctx())), Crash);
      b.ctx().files = real;
      b.ctx().ui.desktop = &b.swapper;
      Forget(b);
      if (otherBetween) {
        ReceiveFiles(ReceiveSetupOf(third.ctx()));
        CheckComputer(third);
      }
      EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));
      CheckComputer(b);
      if (!otherBetween) ReceiveFiles(ReceiveSetupOf(third.ctx()));
      CheckComputer(third);
      CheckDiskClean(disks);
    }
  }
}

// The counts promise files on a disk 2 that was never written (a Send that did not finish).
// Cancel at the prompts until the exit question, and Yes: the run still ends whole, says what
// it left out, and the next Receive does not start at the missing disk.
TEST(Interrupted, EndedAtThePromptForAMissingDiskTheNextReceiveStartsAfresh) {
  DiskSet disks;
  disks.AddRecord(1, FolderRecord("C:\\P", "*2*"));
  disks.AddRecord(1, FileRecord("a.txt", 1, kT, 1, "*2*"));
  disks.AddData(1, 1, "a");
  disks.SetCounts({{2, 5}});
  Receiver b(disks, 2);
  b.desktop().ExpectContaining("Are you sure you want to exit Paxtrel?", Answer::Yes);
  b.desktop().ExpectContaining("4 item(s) were not received", Answer::Ok);
  EXPECT_THROW(ReceiveFiles(ReceiveSetupOf(b.ctx())), ProgramExit);
  EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5}), b.swapper.prompts);
  EXPECT_EQ("a", ReadTestFile(b.C("P/a.txt")));
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
  const std::string list = ReadTestFile(b.ctx().programFolder + "/px_leftout.txt");
  EXPECT_NE(std::string::npos, list.find("Transfer Disk # 2 (skipped, not read)")) << list;
  EXPECT_NE(std::string::npos, list.find("3 record(s) that the counts on disk 1 promised")) << list;

  // A later Send adds one file; the next Receive takes it from disk 1 and asks for nothing more.
  Forget(b);
  b.swapper.prompts.clear();
  disks.Insert(1);
  disks.AddRecord(1, FolderRecord("C:\\P", "*2*"));
  disks.AddRecord(1, FileRecord("b.txt", 1, kT, 2, "*2*"));
  disks.AddData(1, 2, "b");
  disks.SetCounts({{2, 2}});
  EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));
  EXPECT_TRUE(b.swapper.prompts.empty()) << "disk 1 is in the drive; no other disk is asked for";
  EXPECT_EQ("b", ReadTestFile(b.C("P/b.txt")));
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_leftout.txt"));
}

}  // namespace
}  // namespace interrupted

// A Receive that dies anywhere and is run again brings in everything, loses nothing for this
// computer or the others, and the disks still end clean. The process is not killed here (the
// terminal edition's test does that); the desktop throws from the message pump, which runs for
// every record and every copied chunk.
namespace crash {
namespace {

const LocalTime kT = MakeLocalTime(2008, 8, 8, 8, 8, 8);

struct Crash {};

class CrashingDesktop : public DiskSwappingDesktop {
 public:
  using DiskSwappingDesktop::DiskSwappingDesktop;
  int pumpsLeft = -1;
  void PumpMessages() override {
    if (pumpsLeft == 0) throw Crash{};
    if (pumpsLeft > 0) --pumpsLeft;
  }
};

std::string Bytes(size_t n, char seed) {
  std::string s(n, ' ');
  for (size_t i = 0; i < n; ++i) s[i] = char(seed + i % 13);
  return s;
}

// Two disks with records for computers 2 and 3, a split file among them.
void MakeSet(DiskSet& disks) {
  const std::string big = Bytes(300000, 'a');
  disks.AddRecord(1, FolderRecord("C:\\Docs", "*23*"));
  for (int i = 1; i <= 5; ++i) {
    disks.AddRecord(1, FileRecord("f" + std::to_string(i), 2, kT, i, "*23*"));
    disks.AddData(1, i, "f" + std::to_string(i));
  }
  disks.AddRecord(1, DeletionRecord("old", 3, kT, "*23*"));
  disks.AddRecord(1, PieceRecord("big", 300000, kT, 6, 262144, "*23*"));
  disks.AddData(1, 6, big.substr(0, 262144));
  disks.AddRecord(2, FileRecord("big", 300000, kT, 6, "*23*"));
  disks.AddData(2, 6, big.substr(262144));
  disks.AddRecord(2, FileRecord("after", 1, kT, 7, "*23*"));
  disks.AddData(2, 7, "z");
  // Folders made on the naming thread while the next records are read.
  disks.AddRecord(2, FolderRecord("C:\\Docs\\New\\Deep", "*23*"));
  disks.AddRecord(2, FileRecord("deep", 4, kT, 8, "*23*"));
  disks.AddData(2, 8, "deep");
  disks.SetCounts({{2, 11}, {3, 11}});
}

void Check(Receiver& r) {
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ("f" + std::to_string(i), ReadTestFile(r.C("Docs/f" + std::to_string(i))));
  }
  EXPECT_EQ(Bytes(300000, 'a'), ReadTestFile(r.C("Docs/big")));
  EXPECT_EQ("z", ReadTestFile(r.C("Docs/after")));
  EXPECT_EQ("deep", ReadTestFile(r.C("Docs/New/Deep/deep")));
  EXPECT_FALSE(TestFileExists(r.C("Docs/old")));
  EXPECT_FALSE(TestFileExists(r.C("Docs/.~px0000006.part")));
  EXPECT_FALSE(TestFileExists(r.ctx().programFolder + "/px_receive.jnl"));
}

TEST(ReceiveCrash, RunAgainAfterDyingAtAnyPumpReceivesEverything) {
  for (int crashAt = 0; crashAt < 52; crashAt += 3) {
    SCOPED_TRACE("crash at pump " + std::to_string(crashAt));
    DiskSet disks;
    MakeSet(disks);
    Receiver b(disks, 2);
    Receiver c(disks, 3);
    for (Receiver* r : {&b, &c}) {
      WriteTestFile(r->C("Docs/old"), "old");
      SetTestFileTime(r->C("Docs/old"), 2008, 8, 8, 8, 8, 8);  // the version deleted there
    }
    for (Receiver* r : {&b, &c}) {
      CrashingDesktop crashing(disks, r->computer.desktop);
      crashing.pumpsLeft = crashAt;
      r->ctx().ui.desktop = &crashing;
      bool crashed = false;
      try {
        ReceiveFiles(ReceiveSetupOf(r->ctx()));
      } catch (const Crash&) {
        crashed = true;
      }
      r->ctx().ui.desktop = &r->swapper;
      // What a process that died would have lost with its memory.
      r->ctx().exclusions = ExclusionList();
      r->ctx().receivedChanges = ReceivedChanges();
      if (crashed) ReceiveFiles(ReceiveSetupOf(r->ctx()));
      Check(*r);
    }
    EXPECT_EQ("", disks.Control(1));
    EXPECT_EQ("", disks.Control(2));
    for (int n : {1, 2}) {
      for (int32_t d = 1; d <= 8; ++d) EXPECT_FALSE(disks.HasData(n, d)) << n << " " << d;
    }
    EXPECT_EQ(0, disks.Count(2));
    EXPECT_EQ(0, disks.Count(3));
  }
}

}  // namespace
}  // namespace crash

}  // namespace px
