#include "receive/receive_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include "core/messages.h"
#include "lists/received_changes.h"
#include "receive/receive_fixture.h"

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
  SetTestFileTime(b.C("Docs/gone.txt"), 2002, 2, 2, 2, 2, 2);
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
  EXPECT_TRUE(IsReceivedChange(b.ctx(), "C:\\Docs\\new.txt", kMarch));
  EXPECT_TRUE(IsReceivedChange(b.ctx(), "C:\\Docs\\old.txt", kApril));
  EXPECT_TRUE(IsReceivedChange(b.ctx(), "C:\\Docs\\gone.txt", MakeLocalTime(2002, 2, 2, 2, 2, 2)));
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

}  // namespace
}  // namespace px
