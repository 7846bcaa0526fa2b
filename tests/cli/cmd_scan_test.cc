/*
 * Runs the scan and database commands on a fresh install and checks what the scan leaves in the
 * program folder. It writes DIRLIST and FILELIST files named after the drive, and keeps stamps in
 * PX_DATABASE.dat, which `database` prints as sets 1 to 3. Program turns a file name into its path
 * in the program folder. The tests cover a first and a second scan, a drive bound to a missing
 * folder, a stamp file holding control bytes, and the start-up recovery of a scan stopped between
 * writing PX_ROTATION.dat and its renames.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"

namespace px {
namespace {

class ScanCommand : public ::testing::Test {
 protected:
  void SetUp() override { program_ = user_.Install(); }
  CliResult Run(const std::vector<std::string>& args) { return user_.Run(program_, args); }
  std::string Program(const std::string& name) const { return user_.Path("program/" + name); }

  CliUser user_;
  std::string program_;
};

TEST_F(ScanCommand, BuildsTheDatabaseOfTheSourceDrivesAndShowsItsSets) {
  WriteTestFile(user_.Path("c/Docs/a.txt"), "hello");
  CliResult before = Run({"database"});
  ASSERT_EQ(0, before.exitCode) << before.err;
  // Before any scan, all three sets print as (none).
  EXPECT_EQ("1 (none)\n2 (none)\n3 (none)\n", before.out);

  // The default Source Drives are the fixed drives: C here.
  CliResult scan = Run({"scan"});
  ASSERT_EQ(0, scan.exitCode) << scan.err;
  // Progress goes to stderr, and stdout holds only results.
  EXPECT_NE(std::string::npos, scan.err.find("Finding file list for drive C")) << scan.err;
  // DIRLIST starts with the drive root and then lists each folder in Windows form with CRLF, even
  // though the files live under the test tree.
  EXPECT_EQ("C:\r\nC:\\Docs\r\n", ReadTestFile(Program("DIRLIST.C")));
  EXPECT_NE(std::string::npos, ReadTestFile(Program("FILELIST.C")).find(" a.txt\r\n"));

  // A second scan adds a stamp, so two stamped sets show while set 3 stays empty.
  ASSERT_EQ(0, Run({"scan"}).exitCode);
  CliResult after = Run({"database"});
  ASSERT_EQ(0, after.exitCode) << after.err;
  // Two stamps ("12/16/2026 09:05:33"), then the set that does not exist yet.
  std::vector<std::string> lines;
  // Splits stdout at each newline. Text after the last newline, if any, is not collected.
  for (size_t p = 0, q; (q = after.out.find('\n', p)) != std::string::npos; p = q + 1)
    lines.push_back(after.out.substr(p, q - p));
  ASSERT_EQ(3u, lines.size()) << after.out;
  // A stamp line is the set number, a space and a 19-character time stamp, 21 characters in all,
  // so offsets 15 and 18 fall on the two colons that separate minutes and seconds.
  EXPECT_EQ(21u, lines[0].size()) << lines[0];
  ASSERT_EQ(21u, lines[1].size()) << lines[1];
  EXPECT_EQ(':', lines[1][15]) << lines[1];  // to the second
  EXPECT_EQ(':', lines[1][18]) << lines[1];
  EXPECT_EQ("3 (none)", lines[2]);
}

TEST_F(ScanCommand, DriveThatCannotBeReadIsSkippedAndNothingIsDone) {
  // Only C is scanned, and C is then bound to a folder that was never made.
  ASSERT_EQ(0, Run({"settings", "set", "sourceDrives", "C"}).exitCode);
  ASSERT_EQ(0, Run({"drives", "set", "C", "F", user_.Path("unplugged")}).exitCode);
  CliResult r = Run({"scan"});
  // The unreadable drive gives status 5 and no FILELIST.C is written.
  EXPECT_EQ(5, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("Drive C cannot be read.")) << r.err;
  EXPECT_FALSE(TestFileExists(Program("FILELIST.C")));
}

TEST_F(ScanCommand, DatabaseShowsControlBytesOfADamagedStampFileEscaped) {
  // The first stamp line holds control bytes; the second is 19 spaces, which `database` lists as
  // (none).
  WriteTestFile(Program("PX_DATABASE.dat"),
                std::string("\x1b]0;owned\x07\x1b[2J12:00\r\n") + std::string(19, ' ') + "\r\n");
  CliResult r = Run({"database"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  // Each control byte is printed as \x and two upper-case hex digits, so no raw control byte
  // reaches the terminal.
  EXPECT_EQ("1 \\x1B]0;owned\\x07\\x1B[2J12:00\n2 (none)\n3 (none)\n", r.out);
}

TEST_F(ScanCommand, TheNextStartFinishesAKilledScanAndRemovesItsTemporaryFiles) {
  ASSERT_EQ(0, Run({"scan"}).exitCode);
  const std::string list = ReadTestFile(Program("FILELIST.C"));
  // A scan killed after its journal, before its renames; and a dead writer's temporary file.
  WriteTestFile(Program("TEMPLIST.C"), ":      0 C:\r\n");
  // The journal is three 21-byte stamp lines, a new one followed by the file's current stamps cut
  // to 63 bytes, then a drive line and `end`.
  std::string stamps = "12/16/2026  9:05 AM\r\n" + ReadTestFile(Program("PX_DATABASE.dat"));
  stamps.resize(3 * 21);
  WriteTestFile(Program("PX_ROTATION.dat"), stamps + "C 100\r\nend\r\n");
  WriteTestFile(Program(".px999999999_0.tmp"), "half");  // no process has such a number

  // Starting any command runs the recovery. After it, set 1 shows the journal's new stamp, the
  // temporary list becomes FILELIST.C, and the old list moves to FILELIST.C-1. The journal and
  // both temporary files are then gone.
  CliResult r = Run({"database"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ(0u, r.out.find("1 12/16/2026  9:05 AM\n2 ")) << r.out;
  EXPECT_EQ(":      0 C:\r\n", ReadTestFile(Program("FILELIST.C")));
  EXPECT_EQ(list, ReadTestFile(Program("FILELIST.C-1")));
  for (const char* gone : {"TEMPLIST.C", "PX_ROTATION.dat", ".px999999999_0.tmp"})
    EXPECT_FALSE(TestFileExists(Program(gone))) << gone;
}

}  // namespace
}  // namespace px
