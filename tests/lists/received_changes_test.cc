#include "lists/received_changes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "support/faulty_files.h"
#include "support/test_computer.h"

namespace px {
namespace {

class ReceivedChangesTest : public ::testing::Test {
 protected:
  std::string ListPath() { return ProgramFile(pc.ctx, "XinList.dat"); }
  std::string CountPath() { return ProgramFile(pc.ctx, "XinList.num"); }

  TestComputer pc;
};

TEST_F(ReceivedChangesTest, EntriesAreWrittenByteForByte) {
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\a.txt",
                       MakeLocalTime(2003, 2, 17, 21, 56, 3));
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "D:\\x\\\xE9t\xE9 b.doc   ",
                       MakeLocalTime(1999, 12, 1, 0, 0, 59));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_EQ(
      "03562117022003C:\\DOCS\\A.TXT\r\n"
      "59000001121999D:\\X\\\xE9T\xE9 B.DOC\r\n",
      ReadTestFile(ListPath()));
  EXPECT_EQ("      2\r\n", ReadTestFile(CountPath()));
}

// The lines of "PX_RECEIVED.dat" come back as they were written; a line that is not whole (cut
// off by a kill, or damaged) is refused, never read as another entry.
TEST(ReceivedKindLineTest, LinesRoundTripAndDamagedOnesAreRefused) {
  const ReceivedKindLine lines[] = {
      {ReceivedKind::Written, 700, MakeLocalTime(2003, 2, 17, 21, 56, 3), "C:\\Docs\\a.txt"},
      {ReceivedKind::Deleted, -1, MakeLocalTime(1999, 12, 1, 0, 0, 59), "D:\\x y\\b c"},
      {ReceivedKind::Written, 0, LocalTime{}, "C:\\New folder"},
  };
  std::string first;
  AppendReceivedKindLine(first, lines[0]);
  EXPECT_EQ("W 700 03562117022003 C:\\Docs\\a.txt", first);
  for (const ReceivedKindLine& line : lines) {
    std::string text;
    AppendReceivedKindLine(text, line);
    SCOPED_TRACE(text);
    ReceivedKindLine back;
    ASSERT_TRUE(ParseReceivedKindLine(text, &back));
    EXPECT_EQ(line.kind, back.kind);
    EXPECT_EQ(line.size, back.size);
    EXPECT_EQ(line.time.year, back.time.year);
    EXPECT_EQ(line.time.month, back.time.month);
    EXPECT_EQ(line.time.day, back.time.day);
    EXPECT_EQ(line.time.hour, back.time.hour);
    EXPECT_EQ(line.time.minute, back.time.minute);
    EXPECT_EQ(line.time.second, back.time.second);
    EXPECT_EQ(line.path, back.path);
    for (size_t n = 0; n + line.path.size() < text.size(); ++n) {
      EXPECT_FALSE(ParseReceivedKindLine(text.substr(0, n), &back)) << n;
    }
  }
  ReceivedKindLine back;
  for (std::string_view bad : {"X 1 03562117022003 C:\\a", "W x 03562117022003 C:\\a",
                               "W 1 0356211702200x C:\\a", "W 1 03562117022003C:\\a"}) {
    EXPECT_FALSE(ParseReceivedKindLine(bad, &back)) << bad;
  }
}

// The key of a line of the list is its first 270 bytes, blank-padded: the same for the entry as
// written and for the path as a lookup builds it.
TEST(ReceivedEntryTest, EntryAndKeyOfAPath) {
  std::string entry;
  AppendReceivedEntry(entry, MakeLocalTime(2003, 2, 17, 21, 56, 3), "C:\\Docs\\a.txt  ");
  EXPECT_EQ("03562117022003C:\\DOCS\\A.TXT", entry);
  const std::string key = ReceivedKey(entry);
  EXPECT_EQ(kReceivedKeyLength, key.size());
  EXPECT_EQ(entry + std::string(kReceivedKeyLength - entry.size(), ' '), key);
  std::string longEntry;
  AppendReceivedEntry(longEntry, LocalTime{}, "C:\\" + std::string(300, 'a'));
  EXPECT_EQ(14u + 256u, longEntry.size());
  EXPECT_EQ(longEntry, ReceivedKey(longEntry));
}

TEST_F(ReceivedChangesTest, TwoReceivesInOneRunAddUp) {
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\A", MakeLocalTime(2020, 1, 1, 1, 1, 1));
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\B", MakeLocalTime(2020, 1, 1, 1, 1, 2));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));  // nothing appended since: the count stays
  EXPECT_EQ("      2\r\n", ReadTestFile(CountPath()));
  for (int i = 0; i < 3; ++i)
    AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\C", MakeLocalTime(2020, 1, 1, 1, 1, 3));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_EQ("      5\r\n", ReadTestFile(CountPath()));
  std::string list = ReadTestFile(ListPath());
  EXPECT_EQ(5 * 20u, list.size());
  EXPECT_EQ("01010101012020C:\\A\r\n", list.substr(0, 20));
  EXPECT_EQ("03010101012020C:\\C\r\n", list.substr(80));
}

TEST_F(ReceivedChangesTest, LookupsMatchPathAnyCaseAndExactTime) {
  LocalTime first = MakeLocalTime(2003, 2, 17, 21, 56, 3);
  LocalTime second = MakeLocalTime(2003, 2, 18, 8, 0, 0);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\A.txt", first);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\A.txt", second);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\Sub\\B.txt", first);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));

  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\DOCS\\a.TXT", first));
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "c:\\docs\\a.txt", second));
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\Sub\\B.txt", first));
  // The user edited the file since: a new time is this computer's own change.
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\A.txt",
                                MakeLocalTime(2003, 2, 18, 8, 0, 1)));
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\A.txt",
                                MakeLocalTime(2004, 2, 17, 21, 56, 3)));
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\Sub\\A.txt", first));
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\A.txt2", first));
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs", first));
  // Only a-z fold: other bytes must be equal.
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx),
                                "C:\\D\xD6"
                                "CS\\A.TXT",
                                first));
}

TEST_F(ReceivedChangesTest, EveryWholeLineCountsWhateverTheCountFileSays) {
  // The third entry was cut off by a killed Receive: it is no entry.
  WriteTestFile(ListPath(),
                "01000001012020C:\\ONE\r\n"
                "02000001012020C:\\TWO\r\n"
                "03000001012020C:\\TH");
  const char* counts[] = {"      1\r\n", "      0\r\n", "     99\r\n", "junk\r\n", "", nullptr};
  for (const char* count : counts) {
    SCOPED_TRACE(count ? "count \"" + std::string(count) + "\"" : "no count file");
    if (count) {
      WriteTestFile(CountPath(), count);
    } else {
      unlink(CountPath().c_str());
    }
    EXPECT_TRUE(
        IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\ONE", MakeLocalTime(2020, 1, 1, 0, 0, 1)));
    EXPECT_TRUE(
        IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\TWO", MakeLocalTime(2020, 1, 1, 0, 0, 2)));
    EXPECT_FALSE(
        IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\TH", MakeLocalTime(2020, 1, 1, 0, 0, 3)));
    ReleaseReceivedChanges(pc.ctx.receivedChanges);
  }
}

TEST_F(ReceivedChangesTest, AfterAKilledReceiveTheNextOneCountsOnFromTheEntries) {
  // A Receive that was killed: two entries written, the count file never written, and a third
  // entry cut off in the middle.
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\ONE", MakeLocalTime(2020, 1, 1, 0, 0, 1));
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\TWO", MakeLocalTime(2020, 1, 1, 0, 0, 2));
  pc.ctx.receivedChanges = ReceivedChanges();
  WriteTestFile(ListPath(), ReadTestFile(ListPath()) + "03000001012020C:\\THR");
  EXPECT_FALSE(TestFileExists(CountPath()));

  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\FOUR", MakeLocalTime(2020, 1, 1, 0, 0, 4));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_EQ("01000001012020C:\\ONE\r\n02000001012020C:\\TWO\r\n04000001012020C:\\FOUR\r\n",
            ReadTestFile(ListPath()));
  EXPECT_EQ("      3\r\n", ReadTestFile(CountPath()));
  EXPECT_TRUE(
      IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\TWO", MakeLocalTime(2020, 1, 1, 0, 0, 2)));
  EXPECT_TRUE(
      IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\FOUR", MakeLocalTime(2020, 1, 1, 0, 0, 4)));
}

TEST_F(ReceivedChangesTest, LongPathsAreComparedUpTo256Bytes) {
  std::string folder = "C:\\" + std::string(253, 'f');  // 256 bytes
  std::string path = folder + "\\name.txt";
  LocalTime t = MakeLocalTime(2010, 5, 6, 7, 8, 9);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), path, t);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  std::string line = ReadTestFile(ListPath());
  EXPECT_EQ(14 + 256 + 2u, line.size());
  EXPECT_EQ(UpperAZ(path.substr(0, 256)), line.substr(14, 256));
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(pc.ctx), path, t));
  // A path that differs only beyond the 256th byte cannot be told apart.
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(pc.ctx), folder + "\\other.txt", t));
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx), path.substr(0, 255), t));
}

TEST_F(ReceivedChangesTest, ReleaseReadsTheFilesAgain) {
  LocalTime t = MakeLocalTime(2020, 3, 4, 5, 6, 7);
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\A", t));
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\A", t);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  // Loaded before the Receive, and read again for what it appended.
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\A", t));
  ReleaseReceivedChanges(pc.ctx.receivedChanges);
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\A", t));
}

// What Receive did last to each file decides: a file written and then deleted by Receive is no
// write any more, one deleted and then written again is. Paths fold a-z; a line a kill cut off
// is skipped, and the next run's lines stay whole. The list itself keeps its format.
TEST_F(ReceivedChangesTest, TheLastChangeOfEachFileTellsWhetherReceiveWroteIt) {
  const LocalTime t1 = MakeLocalTime(2020, 1, 2, 3, 4, 5), t2 = MakeLocalTime(2071, 6, 7, 8, 9, 10);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\written.txt", t1, 11);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\gone.txt", t1, 12);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\DOCS\\GONE.TXT", t1, 12,
                       ReceivedKind::Deleted);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\back.txt", t1, 13,
                       ReceivedKind::Deleted);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\back.txt", t2, 14);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  const std::string kinds = ProgramFile(pc.ctx, std::string(kReceivedKindsFile));
  FILE* f = fopen(kinds.c_str(), "ab");
  ASSERT_NE(nullptr, f);
  fputs("W 15 0102032", f);  // cut off by a kill
  fclose(f);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\Docs\\later.txt", t2, 16);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));

  const std::vector<ReceivedWrite> writes = ReadReceivedWrites(ReceivedChangesOf(pc.ctx));
  ASSERT_EQ(3u, writes.size());
  EXPECT_EQ("C:\\Docs\\written.txt", writes[0].path);
  EXPECT_EQ(11, writes[0].size);
  EXPECT_EQ("C:\\Docs\\back.txt", writes[1].path);
  EXPECT_EQ(14, writes[1].size);
  EXPECT_EQ(2071, writes[1].time.year);
  EXPECT_EQ(10, writes[1].time.second);
  EXPECT_EQ("C:\\Docs\\later.txt", writes[2].path);
  EXPECT_EQ("05040302012020C:\\DOCS\\WRITTEN.TXT\r\n", ReadTestFile(ListPath()).substr(0, 35));

  ClearReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_FALSE(TestFileExists(kinds));
  EXPECT_TRUE(ReadReceivedWrites(ReceivedChangesOf(pc.ctx)).empty());
}

TEST_F(ReceivedChangesTest, ClearDeletesBothFiles) {
  ClearReceivedChanges(ReceivedChangesOf(pc.ctx));  // missing files are no error
  EXPECT_TRUE(pc.desktop.shown().empty());

  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\A", MakeLocalTime(2020, 3, 4, 5, 6, 7));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  ClearReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_FALSE(TestFileExists(ListPath()));
  EXPECT_FALSE(TestFileExists(CountPath()));

  // When the list cannot be deleted, its count stays with it, so the next Receive appends after
  // the entries it counts.
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\A", MakeLocalTime(2020, 3, 4, 5, 6, 7));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  FaultyFileSystem faulty(pc.ctx.files);
  faulty.FailRemove(kIoAccessDenied, "XinList.dat");
  pc.ctx.files = &faulty;
  ClearReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_TRUE(TestFileExists(ListPath()));
  EXPECT_EQ("      1\r\n", ReadTestFile(CountPath()));
}

// Entries of the tests below are 22 bytes long ("01000001012020C:\\ONE\r\n"): the fault lets the
// first entry and half of the second one through.
constexpr int64_t kHalfOfTheSecondEntry = 22 + 11;

TEST_F(ReceivedChangesTest, FailedWriteIsReportedAndRedoneInPlace) {
  FaultyFileSystem failing(pc.ctx.files);
  pc.ctx.files = &failing;
  failing.FailAfterBytes(FileCall::Write, kHalfOfTheSecondEntry, kIoDiskFull, "XinList.dat");
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\ONE", MakeLocalTime(2020, 1, 1, 0, 0, 1));
  pc.desktop.Expect(IoErrorMessage('W', kIoDiskFull, ListPath(), kCancelNone), Answer::Retry);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\TWO", MakeLocalTime(2020, 1, 1, 0, 0, 2));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_EQ("01000001012020C:\\ONE\r\n02000001012020C:\\TWO\r\n", ReadTestFile(ListPath()));
  EXPECT_EQ("      2\r\n", ReadTestFile(CountPath()));
}

TEST_F(ReceivedChangesTest, CancelledEntryIsNotCounted) {
  FaultyFileSystem failing(pc.ctx.files);
  pc.ctx.files = &failing;
  failing.FailAfterBytes(FileCall::Write, kHalfOfTheSecondEntry, kIoDiskFull, "XinList.dat");
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\ONE", MakeLocalTime(2020, 1, 1, 0, 0, 1));
  pc.desktop.Expect(IoErrorMessage('W', kIoDiskFull, ListPath(), kCancelNone), Answer::Cancel);
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\TWO", MakeLocalTime(2020, 1, 1, 0, 0, 2));
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\THREE", MakeLocalTime(2020, 1, 1, 0, 0, 3));
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  // The half-written entry is overwritten by the next one.
  EXPECT_EQ("01000001012020C:\\ONE\r\n03000001012020C:\\THREE\r\n", ReadTestFile(ListPath()));
  EXPECT_EQ("      2\r\n", ReadTestFile(CountPath()));
  EXPECT_FALSE(
      IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\TWO", MakeLocalTime(2020, 1, 1, 0, 0, 2)));
  EXPECT_TRUE(
      IsReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\THREE", MakeLocalTime(2020, 1, 1, 0, 0, 3)));
}

TEST_F(ReceivedChangesTest, CountFileWriteFailureIsOfferedForRetry) {
  AppendReceivedChange(ReceivedChangesOf(pc.ctx), "C:\\ONE", MakeLocalTime(2020, 1, 1, 0, 0, 1));
  FaultyFileSystem faulty(pc.ctx.files);
  faulty.SetWriteQuota(0);
  pc.ctx.files = &faulty;
  pc.desktop.Expect(IoErrorMessage('W', kIoDiskFull, CountPath(), kCancelNone), Answer::Cancel);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  EXPECT_FALSE(TestFileExists(CountPath()));
}

// The lookup must answer as a search of the first "XinList.num" lines, each cut or blank-padded
// to 270 bytes (`entries`), for a key of the 14 digits and the upper-cased path, blank-padded to
// 270.
bool LinearSearch(const std::vector<std::string>& entries, size_t count, const std::string& path,
                  const LocalTime& t) {
  char digits[64];
  snprintf(digits, sizeof digits, "%02d%02d%02d%02d%02d%04d", t.second, t.minute, t.hour, t.day,
           t.month, t.year);
  std::string key = PadRight(digits + UpperAZ(path), 270);
  for (size_t i = 0; i < count && i < entries.size(); ++i) {
    if (entries[i] == key) return true;
  }
  return false;
}

struct Change {
  const char* path;
  LocalTime time;
};
const Change kThreeChanges[] = {{"C:\\DOCS\\A.TXT", MakeLocalTime(2003, 2, 17, 21, 56, 3)},
                                {"C:\\B", MakeLocalTime(2020, 1, 1, 1, 1, 2)},
                                {"D:\\LONGER NAME\\C.DOC", MakeLocalTime(1999, 12, 1, 0, 0, 59)}};

// A list cut short or with one damaged byte: each entry is found exactly when its own line is
// whole and undamaged.
TEST_F(ReceivedChangesTest, CutOrDamagedListLosesOnlyTheDamagedEntries) {
  for (const Change& c : kThreeChanges)
    AppendReceivedChange(ReceivedChangesOf(pc.ctx), c.path, c.time);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  const std::string whole = ReadTestFile(ListPath());
  std::vector<size_t> lineStart{0}, pathEnd;
  for (size_t at = whole.find("\r\n"); at != std::string::npos; at = whole.find("\r\n", at + 2)) {
    pathEnd.push_back(at);
    lineStart.push_back(at + 2);
  }
  ASSERT_EQ(3u, pathEnd.size());
  auto found = [&](int i) {
    ReleaseReceivedChanges(pc.ctx.receivedChanges);
    return IsReceivedChange(ReceivedChangesOf(pc.ctx), kThreeChanges[i].path,
                            kThreeChanges[i].time);
  };
  for (size_t length = 0; length <= whole.size(); ++length) {
    WriteTestFile(ListPath(), whole.substr(0, length));
    // An entry counts once its line end is written.
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(length >= pathEnd[i] + 2, found(i)) << length << " " << i;
    }
  }
  for (int line = 0; line < 3; ++line) {
    for (size_t at = lineStart[line]; at < pathEnd[line]; ++at) {
      std::string damaged = whole;
      damaged[at] = char(damaged[at] ^ 1);
      WriteTestFile(ListPath(), damaged);
      for (int i = 0; i < 3; ++i) EXPECT_EQ(i != line, found(i)) << at << " " << i;
    }
  }
}

// A write that fails after any number of bytes, retried: the list ends up exactly as written
// without a failure, the entry redone in its place.
TEST_F(ReceivedChangesTest, RetriedWriteFailureAtEveryByteLeavesAWholeList) {
  for (const Change& c : kThreeChanges)
    AppendReceivedChange(ReceivedChangesOf(pc.ctx), c.path, c.time);
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  const std::string whole = ReadTestFile(ListPath());
  ClearReceivedChanges(ReceivedChangesOf(pc.ctx));
  for (int64_t cut = 0; cut < int64_t(whole.size()); ++cut) {
    SCOPED_TRACE(cut);
    FaultyFileSystem faulty(pc.files.get());
    faulty.FailAfterBytes(FileCall::Write, cut, kIoDiskFull, "XinList.dat");
    pc.ctx.files = &faulty;
    pc.desktop.Expect(IoErrorMessage('W', kIoDiskFull, ListPath(), kCancelNone), Answer::Retry);
    for (const Change& c : kThreeChanges)
      AppendReceivedChange(ReceivedChangesOf(pc.ctx), c.path, c.time);
    CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
    pc.ctx.files = pc.files.get();
    EXPECT_EQ(whole, ReadTestFile(ListPath()));
    EXPECT_EQ("      3\r\n", ReadTestFile(CountPath()));
    ClearReceivedChanges(ReceivedChangesOf(pc.ctx));
  }
}

TEST_F(ReceivedChangesTest, ManyEntriesAnswerAsALinearSearch) {
  std::mt19937 random(12345);
  auto pick = [&](int n) { return int(random() % unsigned(n)); };
  struct Probe {
    std::string path;
    LocalTime time;
  };
  std::vector<Probe> received;
  for (int i = 0; i < 3000; ++i) {
    Probe p;
    p.path = "C:\\Folder" + std::to_string(pick(40)) + "\\file" + std::to_string(pick(200)) +
             (pick(2) ? ".txt" : ".Doc");
    p.time =
        MakeLocalTime(1990 + pick(40), 1 + pick(12), 1 + pick(28), pick(24), pick(60), pick(60));
    received.push_back(p);
    AppendReceivedChange(ReceivedChangesOf(pc.ctx), p.path, p.time);
  }
  CloseReceivedChanges(ReceivedChangesOf(pc.ctx));
  // Lines that Receive never writes: lower case, a blank line, a line longer than 270.
  std::string odd = "01020304052006c:\\folder1\\file1.txt\r\n\r\n01020304052006C:\\" +
                    std::string(300, 'L') + "\r\n";
  WriteTestFile(ListPath(), ReadTestFile(ListPath()) + odd);
  WriteTestFile(CountPath(), "   2900\r\n");  // too few: every line counts all the same

  std::vector<std::string> lines;
  {
    std::string text = ReadTestFile(ListPath());
    for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
      lines.push_back(PadRight(text.substr(start, end - start), 270));
    }
  }
  ASSERT_EQ(3003u, lines.size());

  std::vector<Probe> probes;
  for (int i = 0; i < 4000; ++i) {
    Probe p = received[size_t(pick(int(received.size())))];
    switch (pick(5)) {
      case 0:
        break;  // as received
      case 1:
        p.path = UpperAZ(p.path);
        break;
      case 2:
        p.time.second = int8_t((p.time.second + 1) % 60);
        break;
      case 3:
        p.path += "x";
        break;
      case 4:
        p.time.year = int16_t(p.time.year + 100);
        break;
    }
    probes.push_back(p);
  }
  probes.push_back({"c:\\folder1\\file1.txt", MakeLocalTime(2006, 5, 4, 3, 2, 1)});
  probes.push_back({"C:\\" + std::string(300, 'L'), MakeLocalTime(2006, 5, 4, 3, 2, 1)});

  // Once with a count file that counts too few, once with one that counts every line.
  for (const std::string& count : {std::string("   2900\r\n"), std::string("   3003\r\n")}) {
    SCOPED_TRACE("count " + count);
    WriteTestFile(CountPath(), count);
    ReleaseReceivedChanges(pc.ctx.receivedChanges);
    const size_t n = lines.size();
    int found = 0;
    for (const Probe& p : probes) {
      bool expected = LinearSearch(lines, n, p.path, p.time);
      found += expected;
      ASSERT_EQ(expected, IsReceivedChange(ReceivedChangesOf(pc.ctx), p.path, p.time)) << p.path;
    }
    EXPECT_GT(found, 1000);
    EXPECT_LT(found, int(probes.size()) - 1000);
  }
}

}  // namespace
}  // namespace px
