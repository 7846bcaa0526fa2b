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
  EXPECT_EQ("1 (none)\n2 (none)\n3 (none)\n", before.out);

  // The default Source Drives are the fixed drives: C here.
  CliResult scan = Run({"scan"});
  ASSERT_EQ(0, scan.exitCode) << scan.err;
  EXPECT_NE(std::string::npos, scan.err.find("Finding file list for drive C")) << scan.err;
  EXPECT_EQ("C:\r\nC:\\Docs\r\n", ReadTestFile(Program("DIRLIST.C")));
  EXPECT_NE(std::string::npos, ReadTestFile(Program("FILELIST.C")).find(" a.txt\r\n"));

  ASSERT_EQ(0, Run({"scan"}).exitCode);
  CliResult after = Run({"database"});
  ASSERT_EQ(0, after.exitCode) << after.err;
  // Two stamps ("12/16/2026  9:05 AM"), then the set that does not exist yet.
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = after.out.find('\n', p)) != std::string::npos; p = q + 1)
    lines.push_back(after.out.substr(p, q - p));
  ASSERT_EQ(3u, lines.size()) << after.out;
  EXPECT_EQ(21u, lines[0].size()) << lines[0];
  EXPECT_EQ('M', lines[1].back()) << lines[1];
  EXPECT_EQ("3 (none)", lines[2]);
}

TEST_F(ScanCommand, DriveThatCannotBeReadIsSkippedWithExitStatusOne) {
  ASSERT_EQ(0, Run({"settings", "set", "sourceDrives", "C"}).exitCode);
  ASSERT_EQ(0, Run({"drives", "set", "C", "F", user_.Path("unplugged")}).exitCode);
  CliResult r = Run({"scan"});
  EXPECT_EQ(1, r.exitCode);
  EXPECT_NE(std::string::npos, r.err.find("Drive C cannot be read.")) << r.err;
  EXPECT_FALSE(TestFileExists(Program("FILELIST.C")));
}

}  // namespace
}  // namespace px
