// New files named on the second thread while the next one is copied.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/messages.h"
#include "lists/received_changes.h"
#include "receive/receive_files.h"
#include "receive/receive_fixture.h"
#include "support/faulty_files.h"

namespace px {

namespace background {
namespace {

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

  ReceiveFiles(ReceiveSetupOf(b.ctx()));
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

// Folders are made on the second thread too, in their turn, while the main thread reads on:
// what the disk asks for must still end as if each record were applied before the next.
TEST(ReceiveFiles, FoldersMadeInTheBackgroundEndAsIfMadeOneByOne) {
  struct File {
    const char* folder;  // of its folder record
    const char* name;    // and its bytes
    char kind = kCreatedMark;
  };
  struct Case {
    const char* name;
    std::vector<File> files;
    std::vector<std::pair<std::string, Answer>> boxes;  // a part of each box, and its answer
    std::vector<std::string> received;                  // host paths under C, each holding its name
    std::vector<std::string> absent;
  };
  auto stands = [](const char* file) {
    return std::string(
               "Error creating folder: \rC:\\Many\\X.TXT\rA file, symbolic link or "
               "special file stands where this folder belongs.\r\rRetry or click Cancel "
               "to skip this file:\rC:\\Many\\X.TXT\\") +
           file;
  };
  const std::vector<Case> cases = {
      // The file is most likely still waiting for its name when the folder is looked for.
      {"a file just received stands where a folder belongs",
       {{"C:\\Many", "f1"},
        {"C:\\Many", "x.txt"},
        {"C:\\Many\\X.TXT", "a"},
        {"C:\\Many\\X.TXT", "b"},
        {"C:\\After", "after"}},
       {{stands("a"), Answer::Cancel}, {stands("b"), Answer::Cancel}},
       {"Many/f1", "Many/x.txt", "After/after"},
       {"Many/X.TXT", "Many/x.txt/a"}},
      // The file sent again is found under the spelling of the folder it is in.
      {"one folder under two spellings, and a folder below it",
       {{"C:\\Docs\\Sub", "a"},
        {"C:\\DOCS\\SUB", "b"},
        {"C:\\DOCS\\SUB", "b", kUpdatedMark},
        {"C:\\docs\\sub\\Deep", "c"}},
       {{"C:\\DOCS\\SUB\\b\r\rWould you like to replace the existing file", Answer::Yes}},
       {"Docs/Sub/a", "Docs/Sub/b", "Docs/Sub/Deep/c"},
       {"DOCS", "docs", "Docs/SUB", "Docs/sub"}},
      {"a folder left and entered again",
       {{"C:\\A\\B", "1"}, {"C:\\X", "2"}, {"C:\\A\\B\\C", "3"}, {"C:\\A\\B", "4"}, {"C:\\A", "5"}},
       {},
       {"A/B/1", "X/2", "A/B/C/3", "A/B/4", "A/5"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DiskSet disks;
    Receiver b(disks, 2);
    int32_t number = 0;
    for (const File& f : c.files) {
      disks.AddRecord(1, FolderRecord(f.folder, "*2*"));
      disks.AddRecord(1,
                      FileRecord(f.name, int64_t(strlen(f.name)), kMarch, ++number, "*2*", f.kind));
      disks.AddData(1, number, f.name);
      // A deletion waits for the first file, so that the second thread has the
      // received-changes list open for the rest and meets what follows itself.
      if (number == 1) disks.AddRecord(1, DeletionRecord("none", 4, kMarch, "*2*"));
    }
    disks.SetCounts({{2, 2 * number + 1}});
    for (const auto& [box, answer] : c.boxes) b.desktop().ExpectContaining(box, answer);
    if (!c.boxes.empty() && c.boxes[0].second == Answer::Cancel) {
      b.desktop().ExpectContaining("were not received. Their list is in the file", Answer::Ok);
    }

    ReceiveFiles(ReceiveSetupOf(b.ctx()));

    for (const std::string& path : c.received) {
      EXPECT_EQ(path.substr(path.rfind('/') + 1), ReadTestFile(b.C(path))) << path;
    }
    for (const std::string& path : c.absent) {
      struct stat st;
      EXPECT_NE(0, lstat(b.C(path).c_str(), &st)) << path;
    }
    EXPECT_FALSE(TestFileExists(b.ctx().programFolder + "/px_receive.jnl"));
  }
}

// A small file is written by the second thread: a full disk there is still told for that file,
// with Retry, and the file is left out while the rest arrives.
TEST(ReceiveFiles, AFullDiskMetByTheSecondThreadIsToldForItsFile) {
  DiskSet disks;
  Receiver b(disks, 2);
  const std::string small = b.C("Small");
  mkdir(small.c_str(), 0755);
  if (geteuid() != 0 || mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0) {
    GTEST_SKIP() << "mounting a tmpfs needs root";
  }
  const std::string one(40000, '1'), two(40000, '2');
  // The deletion waits for the file before it: the received-changes list is open when the
  // second thread meets the full disk.
  disks.AddRecord(1, FolderRecord("C:\\Big", "*2*"));
  disks.AddRecord(1, FileRecord("before.txt", 6, kMarch, 4, "*2*"));
  disks.AddData(1, 4, "before");
  disks.AddRecord(1, DeletionRecord("none.txt", 4, kMarch, "*2*"));
  disks.AddRecord(1, FolderRecord("C:\\Small", "*2*"));
  disks.AddRecord(1, FileRecord("one.bin", 40000, kMarch, 1, "*2*"));
  disks.AddData(1, 1, one);
  disks.AddRecord(1, FileRecord("two.bin", 40000, kMarch, 2, "*2*"));
  disks.AddData(1, 2, two);
  disks.AddRecord(1, FolderRecord("C:\\Big", "*2*"));
  disks.AddRecord(1, FileRecord("after.txt", 5, kMarch, 3, "*2*"));
  disks.AddData(1, 3, "after");
  disks.SetCounts({{2, 8}});
  const std::string full = IoErrorMessage('W', kIoDiskFull, "C:\\Small\\two.bin", kCancelSkipFile);
  b.desktop().Expect(full, Answer::Retry);
  b.desktop().Expect(full, Answer::Cancel);
  b.desktop().ExpectContaining("were not received. Their list is in the file", Answer::Ok);

  EXPECT_EQ(RunOutcome::LeftOut, ReceiveFiles(ReceiveSetupOf(b.ctx())));

  EXPECT_EQ(one, ReadTestFile(b.C("Small/one.bin")));
  EXPECT_FALSE(TestFileExists(b.C("Small/two.bin")));
  EXPECT_EQ("before", ReadTestFile(b.C("Big/before.txt")));
  EXPECT_EQ("after", ReadTestFile(b.C("Big/after.txt")));
  EXPECT_NE(std::string::npos,
            ReadTestFile(b.ctx().programFolder + "/px_leftout.txt").find("C:\\Small\\two.bin"));
  EXPECT_FALSE(IsReceivedChange(ReceivedChangesOf(b.ctx()), "C:\\Small\\two.bin", kMarch));
  EXPECT_EQ(0, umount2(small.c_str(), MNT_DETACH));
}

}  // namespace
}  // namespace background

}  // namespace px
