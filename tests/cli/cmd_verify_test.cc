// `paxtrel verify` and `paxtrel receive` on a one-disk set with a check file: the exit status
// says whether the data is what was sent, and the fault is named on the terminal.
#include <gtest/gtest.h>

#include "cli/cli_run.h"
#include "disks/check_file.h"
#include "receive/receive_fixture.h"

namespace px {
namespace {

// One stamp shared by the records, the check line's seconds and its stamp, so all three agree.
const LocalTime kT = MakeLocalTime(2011, 3, 4, 5, 6, 7);

// The entry a Send writes for data file 1 holding `bytes`.
std::string CheckLine(const std::string& bytes) {
  // Size and checksum always come from the bytes passed in, so a row can put different bytes on
  // the disk from the ones its check line describes.
  DataHasher hasher;
  hasher.Add(bytes.data(), bytes.size());
  FileCheck check;
  check.dataNumber = 1;
  check.size = int64_t(bytes.size());
  check.checksum = hasher.Digest();
  check.seconds = FromLocalTime(kT);
  // A sound receive must give the written file nanoseconds 5 and mode 0640.
  check.nanoseconds = 5;
  check.mode = 0640;
  check.stamp = kT;
  std::string line;
  AppendFileCheckLine(line, check);
  return line + "\r\n";
}

TEST(VerifyCommand, ExitStatusSaysWhetherTheDataIsWhatWasSent) {
  const std::string sent = "the bytes that were sent";
  struct Row {
    const char* name;
    std::string onDisk;
    int exitCode;
    const char* fault;  // shown by verify and by receive
  } rows[] = {
      {"sound", sent, 0, nullptr},
      {"a flipped byte", "the bytes that were senT", 1, "checksum"},
      {"cut short", "the bytes", 1, "holds 9 bytes where 24 were"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row builds its own disk set and install, so nothing one row receives reaches the next.
    DiskSet disks;
    CliUser user;
    const std::string program = user.Install();
    // The computer is number 2, with drive A as Transfer Drive, bound to the stick of the disk
    // set.
    for (std::vector<std::string> words :
         {std::vector<std::string>{"settings", "set", "computerId", "2"},
          {"settings", "set", "transferDrive", "A"},
          {"drives", "set", "A", "R", disks.Stick()}}) {
      ASSERT_EQ(0, user.Run(program, words).exitCode);
    }
    disks.AddRecord(1, FolderRecord("C:\\In", "*2*"));
    disks.AddRecord(1, FileRecord("a.txt", int64_t(sent.size()), kT, 1, "*2*"));
    disks.AddData(1, 1, row.onDisk);
    // The check file always describes `sent`; only the bytes on the disk change from row to row.
    WriteTestFile(disks.Path(1, "DATA/" + std::string(kCheckFileName)), CheckLine(sent));
    disks.SetCounts({{2, 2}});
    disks.Insert(1);

    const CliResult verify = user.Run(program, {"verify"});
    EXPECT_EQ(row.exitCode, verify.exitCode) << verify.out << verify.err;
    const std::string shown = verify.out + verify.err;
    // A fault may be named on stdout or stderr, so both are searched.
    if (row.fault) {
      EXPECT_NE(std::string::npos, shown.find(row.fault)) << shown;
    } else {
      EXPECT_NE(std::string::npos, shown.find("The Transfer Disk set is sound")) << shown;
    }
    EXPECT_FALSE(TestFileExists(user.Path("c/In/a.txt")));  // verify receives nothing

    const CliResult receive = user.Run(program, {"receive"});
    EXPECT_EQ(row.exitCode, receive.exitCode) << receive.out << receive.err;
    // a.txt is written only when the data matches the check line; a fault writes nothing and
    // leaves the data on the disk.
    EXPECT_EQ(row.fault == nullptr, TestFileExists(user.Path("c/In/a.txt")));
    if (row.fault) {
      EXPECT_NE(std::string::npos, (receive.out + receive.err).find(row.fault));
      EXPECT_TRUE(disks.HasData(1, 1));  // left on the disk
    } else {
      struct stat st {};
      ASSERT_EQ(0, stat(user.Path("c/In/a.txt").c_str(), &st));
      // The mode and nanoseconds come from the check line's mode and nanoseconds fields.
      EXPECT_EQ(0640u, st.st_mode & 07777);
      EXPECT_EQ(5, st.st_mtim.tv_nsec);
    }
  }
}

TEST(VerifyCommand, TakesNoArguments) {
  CliUser user;
  const std::string program = user.Install();
  // Any argument after verify is a usage error, status 2.
  EXPECT_EQ(2, user.Run(program, {"verify", "now"}).exitCode);
}

}  // namespace
}  // namespace px
