// New files named on the second thread while the next one is copied.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <algorithm>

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

}  // namespace
}  // namespace background

}  // namespace px
