// Received deletions and replaced files: the Trash, and deletions that fail.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>

#include "core/messages.h"
#include "lists/received_changes.h"
#include "receive/receive_files.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"

namespace px {

namespace trash {
namespace {

bool OnTmpfs(const std::string& folder) {
  struct statfs fs;
  return statfs(folder.c_str(), &fs) == 0 && fs.f_type == 0x01021994;
}

// The Recycle Bin is the real Trash of the test's own HOME (GIO refuses tmpfs).
TEST(ReceiveFiles, ReplacedAndDeletedFilesGoToTheTrashWhenSoSet) {
  DiskSet disks;
  Receiver b(disks, 2);
  if (OnTmpfs(b.c)) GTEST_SKIP() << "the test tree is on tmpfs, which GIO refuses";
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

  ReceiveFiles(ReceiveSetupOf(b.ctx()));

  EXPECT_EQ("new", ReadTestFile(b.C("Bin/replaced-1.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Bin/deleted-1.txt")));
  EXPECT_EQ("replaced bytes", ReadTestFile(trash + "replaced-1.txt"));
  EXPECT_EQ("deleted bytes", ReadTestFile(trash + "deleted-1.txt"));
}

// Many replaced files in a row: each old version goes to the Trash once, before its new one
// takes its name, however far ahead of the naming the copying gets. One the Trash refuses (a
// tmpfs) is asked about in its turn, and the files after it go on as before.
TEST(ReceiveFiles, ReplacedFilesInARowEachGoToTheTrashOnce) {
  DiskSet disks;
  Receiver b(disks, 2);
  if (OnTmpfs(b.c)) GTEST_SKIP() << "the test tree is on tmpfs, which GIO refuses";
  mkdir(b.C("Row").c_str(), 0755);
  mkdir(b.C("Row/M").c_str(), 0755);
  if (geteuid() != 0 || mount("tmpfs", b.C("Row/M").c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  const std::string trash = std::string(getenv("XDG_DATA_HOME")) + "/Trash/files/";
  b.ctx().settings.recvUpdatedToRecycleBin = kTrue;
  int32_t number = 0;
  int records = 0;
  auto replace = [&](const std::string& folder, const std::string& name) {
    WriteTestFile(b.C(folder + "/" + name), "old " + name);
    SetTestFileTime(b.C(folder + "/" + name), 2001, 1, 1, 1, 1, 1);
    const std::string bytes = "new " + name;
    disks.AddRecord(1,
                    FileRecord(name, int64_t(bytes.size()), kMarch, ++number, "*2*", kUpdatedMark));
    disks.AddData(1, number, bytes);
    ++records;
  };
  auto row = [](int i) { return "row-" + std::to_string(i) + ".txt"; };
  disks.AddRecord(1, FolderRecord("C:\\Row\\A", "*2*"));
  for (int i = 0; i < 40; ++i) replace("Row/A", row(i));
  disks.AddRecord(1, FolderRecord("C:\\Row\\M", "*2*"));
  for (const char* name : {"kept.txt", "replaced.txt"}) {
    replace("Row/M", name);
    b.desktop().Expect(
        "The file below cannot be moved to the Trash. It may be too large or may be in use by "
        "an application program.\r\rC:\\Row\\M\\" +
            std::string(name) + "\r\rWould you like to replace it with the new version it anyway?",
        name == std::string("kept.txt") ? Answer::No : Answer::Yes);
  }
  disks.AddRecord(1, FolderRecord("C:\\Row\\Z", "*2*"));
  for (int i = 40; i < 80; ++i) replace("Row/Z", row(i));
  disks.SetCounts({{2, records + 3}});

  EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));
  EXPECT_EQ("old kept.txt", ReadTestFile(b.C("Row/M/kept.txt")));
  EXPECT_EQ("new replaced.txt", ReadTestFile(b.C("Row/M/replaced.txt")));
  umount2(b.C("Row/M").c_str(), MNT_DETACH);

  for (int i = 0; i < 80; ++i) {
    const std::string folder = i < 40 ? "Row/A/" : "Row/Z/";
    EXPECT_EQ("new " + row(i), ReadTestFile(b.C(folder + row(i)))) << row(i);
    EXPECT_EQ("old " + row(i), ReadTestFile(trash + row(i))) << row(i);
  }
  const std::string once = "test $(ls -A '" + trash + "' | grep -c '^row-') -eq 80";
  EXPECT_EQ(0, system(once.c_str())) << "an old version went to the Trash twice";
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
}

}  // namespace
}  // namespace trash

namespace failing {
namespace {

const LocalTime kT = MakeLocalTime(2007, 7, 7, 7, 7, 7);

// A deletion that fails says so and the Receive goes on; the file stays.
TEST(DiskSequence, DeletionThatFailsShowsItsBox) {
  struct Case {
    const char* name;
    bool toTrash;
    const char* box;
  };
  const Case cases[] = {
      {"delete", false,
       "The file below cannot be deleted. It may be in use by an application "
       "program.\r\rC:\\T\\gone.txt"},
      {"trash", true,
       "The file below cannot be moved to the Trash. It may be too large or may be in use "
       "by an application program.\r\rC:\\T\\gone.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSet disks;
    disks.AddRecord(1, FolderRecord("C:\\T", "*2*"));
    disks.AddRecord(1, DeletionRecord("gone.txt", 4, kT, "*2*"));
    OneFile(disks, 1, "after.txt", 1);
    disks.SetCounts({{2, 4}});
    Receiver b(disks, 2);
    b.ctx().settings.recvDeletedToRecycleBin = c.toTrash ? kTrue : kFalse;
    bool mounted = false;
    FaultyFileSystem faulty(b.ctx().files);
    if (c.toTrash) {
      // The Trash refuses a tmpfs: a real failure of the real Trash.
      mkdir(b.C("T").c_str(), 0755);
      mounted = geteuid() == 0 && mount("tmpfs", b.C("T").c_str(), "tmpfs", 0, "size=64k") == 0;
      if (!mounted) GTEST_SKIP() << "mounting a tmpfs needs root";
    } else {
      faulty.FailRemove(kIoAccessDenied, "gone.txt");
      b.ctx().files = &faulty;
    }
    WriteTestFile(b.C("T/gone.txt"), "gone");
    SetTestFileTime(b.C("T/gone.txt"), 2007, 7, 7, 7, 7, 7);  // the version deleted there
    b.desktop().Expect(c.box, Answer::Ok);

    ReceiveFiles(ReceiveSetupOf(b.ctx()));

    EXPECT_EQ("gone", ReadTestFile(b.C("T/gone.txt")));
    EXPECT_EQ("x", ReadTestFile(b.C("Seq/after.txt")));
    if (mounted) umount2(b.C("T").c_str(), MNT_DETACH);
  }
}

// A replaced file goes to the Trash before the new version takes its name. Where it does not go
// there (the setting off) the new version simply takes its place; where the Trash refuses it,
// the user is asked for each file, and No keeps the old version.
TEST(DiskSequence, ReplacedFilesTheTrashRefusesAreAskedAbout) {
  struct Case {
    const char* name;
    bool toTrash;
    Answer answer;  // Answer::Ok: nothing asked
  };
  const Case cases[] = {
      {"not to the Trash", false, Answer::Ok},
      {"refused, replaced all the same", true, Answer::Yes},
      {"refused, kept", true, Answer::No},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSet disks;
    disks.AddRecord(1, FolderRecord("C:\\T", "*2*"));
    for (int32_t n : {1, 2}) {
      const std::string name = "f" + std::to_string(n) + ".txt";
      disks.AddRecord(1, FileRecord(name, 3, kT, n, "*2*", kUpdatedMark));
      disks.AddData(1, n, "new");
    }
    OneFile(disks, 1, "after.txt", 3);
    disks.SetCounts({{2, 5}});
    Receiver b(disks, 2);
    b.ctx().settings.recvUpdatedToRecycleBin = c.toTrash ? kTrue : kFalse;
    bool mounted = false;
    if (c.toTrash) {
      mkdir(b.C("T").c_str(), 0755);
      mounted = geteuid() == 0 && mount("tmpfs", b.C("T").c_str(), "tmpfs", 0, "size=64k") == 0;
      if (!mounted) GTEST_SKIP() << "mounting a tmpfs needs root";
    }
    for (const char* name : {"f1.txt", "f2.txt"}) {
      WriteTestFile(b.C("T/") + name, "old");
      chmod((b.C("T/") + name).c_str(), 0640);
      SetTestFileTime(b.C("T/") + name, 2001, 1, 1, 1, 1, 1);
      if (c.toTrash) {
        b.desktop().Expect(
            "The file below cannot be moved to the Trash. It may be too large or may be in use "
            "by an application program.\r\rC:\\T\\" +
                std::string(name) +
                "\r\rWould you like to replace it with the new version it anyway?",
            c.answer);
      }
    }

    EXPECT_EQ(RunOutcome::Done, ReceiveFiles(ReceiveSetupOf(b.ctx())));

    const std::string expected = c.answer == Answer::No ? "old" : "new";
    for (const char* name : {"f1.txt", "f2.txt"}) {
      EXPECT_EQ(expected, ReadTestFile(b.C("T/") + name)) << name;
      EXPECT_EQ(0640, StatOf(b, b.C("T/") + name).permissions) << name;
    }
    const std::string onlyThem =
        "test \"$(ls -A '" + b.C("T") + "' | tr '\\n' ' ')\" = 'f1.txt f2.txt '";
    EXPECT_EQ(0, system(onlyThem.c_str())) << "a temporary file was left behind";
    EXPECT_EQ("x", ReadTestFile(b.C("Seq/after.txt")));
    EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
    if (mounted) umount2(b.C("T").c_str(), MNT_DETACH);
  }
}

// A file deleted by a record right after the one that brought it in (two Sends on one disk) is
// deleted, whether the deletion spells its name alike or in another case, though the file may
// still be waiting for its name on the second thread.
TEST(DiskSequence, AFileReceivedAMomentAgoIsDeletedToo) {
  for (const char* deleted : {"x.txt", "X.TXT"}) {
    SCOPED_TRACE(deleted);
    DiskSet disks;
    disks.AddRecord(1, FolderRecord("C:\\Q", "*2*"));
    disks.AddRecord(1, FileRecord("x.txt", 1, kT, 1, "*2*"));
    disks.AddData(1, 1, "x");
    disks.AddRecord(1, DeletionRecord(deleted, 1, kT, "*2*"));
    OneFile(disks, 1, "after.txt", 2);
    disks.SetCounts({{2, 5}});
    Receiver b(disks, 2);
    b.ctx().settings.recvDeletedToRecycleBin = kFalse;

    ReceiveFiles(ReceiveSetupOf(b.ctx()));

    EXPECT_FALSE(TestFileExists(b.C("Q/x.txt")));
    EXPECT_EQ("x", ReadTestFile(b.C("Seq/after.txt")));
    EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
  }
}

// Deletions never reach through a folder that is a link here, wherever it falls among the real
// folders around it: a sibling whose name begins like a real folder's, or a link inside one.
TEST(DiskSequence, DeletionsNeverReachThroughALinkedFolder) {
  DiskSet disks;
  Receiver b(disks, 2);
  const std::string outside = b.computer.Path("outside");
  for (const std::string& f : {b.C("Docs/a.txt"), b.C("Docs/c.txt"), b.C("Docs/Sub/b.txt"),
                               outside + "/a.txt", outside + "/Sub/b.txt"}) {
    WriteTestFile(f, "x");
    SetTestFileTime(f, 2007, 7, 7, 7, 7, 7);  // the version deleted there
  }
  ASSERT_EQ(0, symlink(outside.c_str(), b.C("Doc").c_str()));
  ASSERT_EQ(0, symlink(outside.c_str(), b.C("Docs/Link").c_str()));
  const std::pair<const char*, const char*> deletions[] = {
      {"C:\\Docs\\Sub", "b.txt"},       {"C:\\Doc", "a.txt"},  {"C:\\Docs", "a.txt"},
      {"C:\\Docs\\Link\\Sub", "b.txt"}, {"C:\\Docs", "c.txt"},
  };
  for (const auto& [folder, name] : deletions) {
    disks.AddRecord(1, FolderRecord(folder, "*2*"));
    disks.AddRecord(1, DeletionRecord(name, 1, kT, "*2*"));
  }
  disks.SetCounts({{2, 10}});

  ReceiveFiles(ReceiveSetupOf(b.ctx()));

  EXPECT_FALSE(TestFileExists(b.C("Docs/Sub/b.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Docs/a.txt")));
  EXPECT_FALSE(TestFileExists(b.C("Docs/c.txt")));
  EXPECT_EQ("x", ReadTestFile(outside + "/a.txt"));
  EXPECT_EQ("x", ReadTestFile(outside + "/Sub/b.txt"));
  EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
}

}  // namespace
}  // namespace failing

}  // namespace px
