/*
 * Runs the installed terminal program's drives command as a user with a fresh tree and checks its
 * listing, its edits and its refusals against the map file under the config folder. SetUp installs
 * the program once per test, so every run uses that copy, and the map starts with the letters A
 * and C that CliUser saves.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cli/cli_run.h"

namespace px {
namespace {

class DrivesCommand : public ::testing::Test {
 protected:
  void SetUp() override { program_ = user_.Install(); }
  CliResult Run(const std::vector<std::string>& args) { return user_.Run(program_, args); }
  std::string MapFile() const { return user_.env.configHome + "/paxtrel/drives"; }

  CliUser user_;
  std::string program_;
};

TEST_F(DrivesCommand, ShowsSetsAndUnsetsLetters) {
  CliResult r = Run({"drives"});
  ASSERT_EQ(0, r.exitCode) << r.err;
  // One line per letter, "letter kind path", from the map CliUser saved.
  EXPECT_EQ("A R " + user_.Path("a") + "\nC F " + user_.Path("c") + "\n", r.out);

  ASSERT_EQ(0, Run({"drives", "set", "e", "r", "/media/ann/STICK/"}).exitCode);
  ASSERT_EQ(0, Run({"drives", "set", "F:", "C", "removable"}).exitCode);
  ASSERT_EQ(0, Run({"drives", "set", "C", "F", "/srv/data"}).exitCode);  // rebinds C
  ASSERT_EQ(0, Run({"drives", "unset", "a"}).exitCode);
  // Letters and kinds come back in capitals, "F:" loses its colon and the path its trailing slash,
  // A is gone and the lines stay sorted by letter.
  EXPECT_EQ("C F /srv/data\nE R /media/ann/STICK\nF C removable\n", Run({"drives"}).out);
}

TEST_F(DrivesCommand, RefusesBadArgumentsAndLeavesTheMapAlone) {
  const std::string before = ReadTestFile(MapFile());
  // Each case breaks one rule: a single letter, a known one-letter kind, an absolute one-line path
  // without tabs or trailing blank, a letter to unset, the word count, or the subcommand.
  const std::vector<std::vector<std::string>> cases = {
      {"set", "1", "F", "/x"},
      {"set", "AB", "F", "/x"},
      {"set", "E", "X", "/x"},
      {"set", "E", "FR", "/x"},
      {"set", "E", "F", "relative"},
      {"set", "E", "F", ""},
      {"set", "E", "F", "/two\nlines"},
      {"set", "E", "F", "/carriage\rreturn"},
      {"set", "E", "F", "/ends/in/cr\r"},
      {"set", "E", "F", "/tab\there"},
      {"set", "E", "F", "/blank/at/end "},
      {"unset", "?"},
      {"set", "E", "F"},
      {"remove", "E"},
  };
  for (const auto& args : cases) {
    std::vector<std::string> words = {"drives"};
    words.insert(words.end(), args.begin(), args.end());
    // The trace shows the last word, which for the missing-path case is the kind F.
    SCOPED_TRACE(args.back());
    CliResult r = Run(words);
    EXPECT_EQ(2, r.exitCode);
    EXPECT_FALSE(r.err.empty());
  }
  // None of the refused runs changed a byte of the map.
  EXPECT_EQ(before, ReadTestFile(MapFile()));
}

TEST_F(DrivesCommand, AnUnreadableMapStopsTheCommandAndIsNeverReplaced) {
  // A folder in the file's place cannot be read even by root.
  std::filesystem::remove(MapFile());
  std::filesystem::create_directory(MapFile());
  WriteTestFile(MapFile() + "/inside", "kept");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"drives"}, {"drives", "set", "E", "F", "/e"}, {"scan"}}) {
    SCOPED_TRACE(args.back());
    CliResult r = Run(args);
    EXPECT_NE(0, r.exitCode);
    // Each command, scan included, stops with an error that names the map file.
    EXPECT_NE(std::string::npos, r.err.find(MapFile())) << r.err;
    EXPECT_EQ("", r.out);  // nothing was listed as drive C = "/"
  }
  EXPECT_TRUE(std::filesystem::is_directory(MapFile()));
  EXPECT_EQ("kept", ReadTestFile(MapFile() + "/inside"));
}

}  // namespace
}  // namespace px
