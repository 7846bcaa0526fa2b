#include "receive/receive_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>

#include "core/messages.h"
#include "lists/received_changes.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"

namespace px {
namespace {

const LocalTime kMarch = MakeLocalTime(2003, 3, 7, 9, 5, 2);
const LocalTime kApril = MakeLocalTime(2004, 4, 1, 12, 0, 0);

EntryInfo StatOf(Receiver& r, const std::string& host) {
  EntryInfo info;
  EXPECT_EQ(kIoOk, r.ctx().files->Stat(host, &info)) << host;
  return info;
}

bool SameSecond(const LocalTime& a, const LocalTime& b) {
  return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
         a.minute == b.minute && a.second == b.second;
}

TEST(ReceiveFiles, AppliesEveryKindAndLeavesOnlyWhatOthersNeed) {
  DiskSet disks;
  Receiver b(disks, 2);
  WriteTestFile(b.C("Docs/old.txt"), "old bytes, longer than the new");
  SetTestFileTime(b.C("Docs/old.txt"), 2001, 1, 1, 0, 0, 0);
  WriteTestFile(b.C("Docs/gone.txt"), "to be deleted");
  SetTestFileTime(b.C("Docs/gone.txt"), 2003, 3, 7, 9, 5, 2);  // the version deleted there
  mkdir(b.C("Empty").c_str(), 0755);

  disks.AddRecord(1, FolderRecord("C:\\Docs", "*23*"));
  disks.AddRecord(1, FileRecord("new.txt", 5, kMarch, 1, "*23*"));
  disks.AddData(1, 1, "hello");
  disks.AddRecord(1, FileRecord("old.txt", 3, kApril, 2, "*2*", kUpdatedMark));
  disks.AddData(1, 2, "new");
  disks.AddRecord(1, DeletionRecord("gone.txt", 13, kMarch, "*2*"));
  disks.AddRecord(1, FolderRecord("C:\\Empty", "*2*"));
  disks.AddRecord(1, FolderRemovalRecord("*2*"));
  disks.AddRecord(1, FolderRecord("C:\\Other", "*3*"));
  disks.AddRecord(1, FileRecord("theirs.txt", 1, kMarch, 3, "*3*"));
  disks.AddData(1, 3, "x");
  disks.SetCounts({{2, 6}, {3, 4}});

  ReceiveFiles(b.ctx());

  EXPECT_EQ("hello", ReadTestFile(b.C("Docs/new.txt")));
  EXPECT_TRUE(SameSecond(kMarch, StatOf(b, b.C("Docs/new.txt")).lastWriteLocal));
  EXPECT_EQ("new", ReadTestFile(b.C("Docs/old.txt")));
  EXPECT_TRUE(SameSecond(kApril, StatOf(b, b.C("Docs/old.txt")).lastWriteLocal));
  EXPECT_FALSE(TestFileExists(b.C("Docs/gone.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Empty")));
  EXPECT_FALSE(TestFileExists(b.C("Other/theirs.txt")));

  // Only the records computer 3 still needs stay, with 2's character blanked.
  EXPECT_EQ(FolderRecord("C:\\Docs", "* 3*") + "\r\n" +
                FileRecord("new.txt", 5, kMarch, 1, "* 3*") + "\r\n" +
                FolderRecord("C:\\Other", "*3*") + "\r\n" +
                FileRecord("theirs.txt", 1, kMarch, 3, "*3*") + "\r\n",
            disks.Control(1));
  EXPECT_TRUE(disks.HasData(1, 1));
  EXPECT_FALSE(disks.HasData(1, 2));
  EXPECT_TRUE(disks.HasData(1, 3));
  EXPECT_EQ(0, disks.Count(2));
  EXPECT_EQ(4, disks.Count(3));

  // Everything written or deleted is noted, so the next Send does not send it back.
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Docs\\new.txt", kMarch));
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Docs\\old.txt", kApril));
  EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Docs\\gone.txt", kMarch));
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
  EXPECT_EQ("FINISHED. Please remove your Transfer Disk", b.ctx().ui.status.text);
}

}  // namespace
}  // namespace px

namespace px {
namespace {

// The Recycle Bin is the real Trash of the test's own HOME (GIO refuses tmpfs).
TEST(ReceiveFiles, ReplacedAndDeletedFilesGoToTheTrashWhenSoSet) {
  DiskSet disks;
  Receiver b(disks, 2);
  struct statfs fs;
  ASSERT_EQ(0, statfs(b.c.c_str(), &fs));
  if (fs.f_type == 0x01021994) GTEST_SKIP() << "the test tree is on tmpfs, which GIO refuses";
  const std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash/files/";
  WriteTestFile(std::string(getenv("XDG_DATA_HOME")) + "/.keep", "");
  b.ctx().settings.recvUpdatedToRecycleBin = kTrue;
  b.ctx().settings.recvDeletedToRecycleBin = kTrue;
  WriteTestFile(b.C("Bin/replaced-1.txt"), "replaced bytes");
  SetTestFileTime(b.C("Bin/replaced-1.txt"), 2001, 1, 1, 0, 0, 0);
  WriteTestFile(b.C("Bin/deleted-1.txt"), "deleted bytes");
  SetTestFileTime(b.C("Bin/deleted-1.txt"), 2003, 3, 7, 9, 5, 2);
  disks.AddRecord(1, FolderRecord("C:\\Bin", "*2*"));
  disks.AddRecord(1, FileRecord("replaced-1.txt", 3, kMarch, 1, "*2*", kUpdatedMark));
  disks.AddData(1, 1, "new");
  disks.AddRecord(1, DeletionRecord("deleted-1.txt", 13, kMarch, "*2*"));
  disks.SetCounts({{2, 3}});

  ReceiveFiles(b.ctx());

  EXPECT_EQ("new", ReadTestFile(b.C("Bin/replaced-1.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Bin/deleted-1.txt")));
  EXPECT_EQ("replaced bytes", ReadTestFile(trash + "replaced-1.txt"));
  EXPECT_EQ("deleted bytes", ReadTestFile(trash + "deleted-1.txt"));
}

// New files get their names on a second thread while the next one is copied. Whatever meets
// that thread (a failed write of the received-changes list, a file named a moment ago that is
// sent again or deleted, a folder left and entered again), the end is the one of a Receive
// that finishes every record before it reads the next.
TEST(ReceiveFiles, FilesNamedInTheBackgroundEndAsIfReceivedOneByOne) {
  DiskSet disks;
  Receiver b(disks, 2);
  const std::string list = ProgramFile(b.ctx(), "XinList.dat");
  FaultyFileSystem faulty(b.ctx().files);
  // Halfway through the 50th entry, which the second thread most likely writes: it leaves the
  // entry to the main thread, whose write goes through without a box. Where the main thread
  // meets the failure itself, it asks.
  faulty.FailAfterBytes(FileCall::Write, 50 * 31 + 10, kIoDiskFull, "XinList.dat");
  b.ctx().files = &faulty;
  b.desktop().Expect(IoErrorMessage('W', kIoDiskFull, list, kCancelNone), Answer::Retry);

  auto name = [](int i) { return "f" + std::to_string(10 + i) + ".txt"; };
  int32_t number = 0;
  disks.AddRecord(1, FolderRecord("C:\\Many", "*2*"));
  for (int i = 0; i < 80; ++i) {
    disks.AddRecord(1, FileRecord(name(i), 5, kMarch, ++number, "*2*"));
    disks.AddData(1, number, name(i).substr(0, 3) + "/1");
  }
  disks.AddRecord(1, FileRecord("F13.TXT", 3, kApril, ++number, "*2*", kUpdatedMark));
  disks.AddData(1, number, "2nd");
  disks.AddRecord(1, DeletionRecord(name(7), 5, kMarch, "*2*"));
  disks.AddRecord(1, FolderRecord("C:\\Other", "*2*"));
  disks.AddRecord(1, FileRecord("x.txt", 1, kMarch, ++number, "*2*"));
  disks.AddData(1, number, "x");
  disks.AddRecord(1, FolderRecord("C:\\Many", "*2*"));
  disks.AddRecord(1, FileRecord(name(9), 3, kApril, ++number, "*2*", kUpdatedMark));
  disks.AddData(1, number, "3rd");
  disks.SetCounts({{2, 87}});

  ReceiveFiles(b.ctx());
  b.ctx().files = b.computer.files.get();
  b.desktop().ClearExpectations();

  EXPECT_EQ(1, faulty.injectedFailures());
  for (int i = 0; i < 80; ++i) {
    SCOPED_TRACE(name(i));
    const std::string host = b.C("Many/" + name(i));
    if (i == 7) {
      EXPECT_FALSE(TestFileExists(host));
      continue;
    }
    const std::string expected = i == 3 ? "2nd" : i == 9 ? "3rd" : name(i).substr(0, 3) + "/1";
    EXPECT_EQ(expected, ReadTestFile(host));
    const LocalTime& time = i == 3 || i == 9 ? kApril : kMarch;
    EXPECT_TRUE(SameSecond(time, StatOf(b, host).lastWriteLocal));
    EXPECT_TRUE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Many\\" + name(i), time));
  }
  EXPECT_EQ("x", ReadTestFile(b.C("Other/x.txt")));
  const std::string command = "test $(ls -A '" + b.C("Many") + "' | wc -l) -eq 79";
  EXPECT_EQ(0, system(command.c_str())) << "a temporary file was left behind";
  // Every file noted once, the rewritten entry in its place: 80 + 2 updates + 1 deletion + x.
  const std::string entries = ReadTestFile(list);
  int lines = 0;
  for (size_t at = 0, end; (end = entries.find("\r\n", at)) != std::string::npos; at = end + 2) {
    ++lines;
    const std::string line = entries.substr(at, end - at);  // 14 digits of time, then the path
    EXPECT_TRUE(line.find_first_not_of("0123456789") == 14 && line.find("C:\\") == 14 &&
                line.find("C:\\", 15) == std::string::npos && line.ends_with(".TXT"))
        << line;
  }
  EXPECT_EQ(84, lines);
  EXPECT_EQ(entries.size(), entries.rfind("\r\n") + 2);
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
  EXPECT_EQ("FINISHED. Please remove your Transfer Disk", b.ctx().ui.status.text);
}

}  // namespace
}  // namespace px
