/*
 * Runs the installed program's `rules test` command against exclusion lists written into its
 * program folder, and checks the verdict it prints. TXexcl.dat is the send list and RXexcl.dat the
 * receive list. SetUp gives each test a fresh install. Run passes words to that program through
 * CliUser, and ListFile turns a list name into its path in the program folder. The cases cover
 * wildcard and case-blind matching, /i and /n items, folder mapping on receive, hidden names
 * against sendHiddenFiles, a missing list being created empty, a rejected line, and bad arguments.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_run.h"

namespace px {
namespace {

class RulesCommand : public ::testing::Test {
 protected:
  // Install returns the path of the program these tests run; gtest builds a new fixture for each
  // test, so each test starts with its own install and no lists.
  void SetUp() override { program_ = user_.Install(); }
  CliResult Run(const std::vector<std::string>& args) { return user_.Run(program_, args); }
  std::string ListFile(const std::string& name) const { return user_.Path("program/" + name); }

  CliUser user_;
  std::string program_;
};

TEST_F(RulesCommand, AnswersFromTheSendAndTheReceiveList) {
  // Items end in CRLF. The `*:` items match any drive, and case is ignored: run.BAT and
  // D:\Recycled both match. The /n on the recycled item gives the verdict no-list rather than
  // exclude. The /i item turns C:\Keep\plan.DOC into include, although it sits inside no excluding
  // item anyway.
  WriteTestFile(ListFile("TXexcl.dat"),
                "*:\\*.bat /s\r\n*:\\recycled\\*.* /s /n\r\nC:\\Keep\\Plan.doc /i\r\n");
  WriteTestFile(ListFile("RXexcl.dat"), "C:\\Shared\\*.* /s /m D:\\Shared\r\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"send", "C:\\Docs", "run.BAT"}, "exclude\n"},
      {{"send", "C:\\Docs", "README"}, "exclude\n"},  // no extension: the *.bat item covers it
      {{"send", "C:\\Docs", "report.txt"}, "include\n"},
      {{"send", "D:\\Recycled\\x", "a.txt"}, "no-list\n"},
      {{"send", "C:\\Keep", "plan.DOC"}, "include\n"},
      {{"receive", "C:\\Shared\\Sub", "a.txt"}, "include\tD:\\Shared\\Sub\\\n"},
      {{"receive", "C:\\Other", "a.txt"}, "include\n"},
  };
  // Each case becomes `rules test <side> <folder> <name>`. The trace names the folder and file, so
  // a failing case can be told apart.
  for (const Case& c : cases) {
    std::vector<std::string> words = {"rules", "test"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    CliResult r = Run(words);
    // Every verdict, exclude and no-list included, is a normal exit 0; the verdict itself is only
    // on stdout.
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ(c.out, r.out);
  }
}

// A Send lists no hidden name while sendHiddenFiles is off, whatever the lists say; the receive
// side takes what arrives.
TEST_F(RulesCommand, AHiddenNameIsNotSentUnlessHiddenFilesAreSent) {
  // A /s /i item over the whole C:\proj tree, so any name the hidden rule does not stop comes out
  // include.
  WriteTestFile(ListFile("TXexcl.dat"), "C:\\proj\\*.* /s /i\r\n");
  // A name or folder part that starts with a dot counts as hidden, as in .env, .git and .config. A
  // dot further in, as in a.env or x.git, does not.
  struct Case {
    std::string folder, name, whenOff;
  } cases[] = {
      {"C:\\proj", ".env", "hidden: not sent\n"},
      {"C:\\proj\\.git", "config", "hidden: not sent\n"},
      {"C:\\.config\\app", "app.ini", "hidden: not sent\n"},
      {"C:\\proj", "a.env", "include\n"},
      {"C:\\proj\\x.git", "config", "include\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.name);
    CliResult r = Run({"rules", "test", "send", c.folder, c.name});
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_EQ(c.whenOff, r.out);
    // Receive answers include for every case, hidden or not, even with the setting off.
    r = Run({"rules", "test", "receive", c.folder, c.name});
    EXPECT_EQ("include\n", r.out);
  }
  // The setting is saved by one run and read by the next, so the sends below see it turned on and
  // follow the list alone.
  ASSERT_EQ(0, Run({"settings", "set", "sendHiddenFiles", "true"}).exitCode);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder + " " + c.name);
    EXPECT_EQ("include\n", Run({"rules", "test", "send", c.folder, c.name}).out);
  }
}

TEST_F(RulesCommand, MissingListIsCreatedEmptyAndABadLineIsReported) {
  // No list exists yet: the send query treats it as empty, answers include, and leaves an empty
  // TXexcl.dat behind.
  CliResult r = Run({"rules", "test", "send", "C:\\Docs", "a.txt"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("include\n", r.out);
  EXPECT_TRUE(TestFileExists(ListFile("TXexcl.dat")));
  EXPECT_EQ("", ReadTestFile(ListFile("TXexcl.dat")));

  // An item with no drive letter is rejected. The warning on stderr quotes it upper-cased after a
  // newline, the item is ignored, and the answer stays include with exit 0.
  WriteTestFile(ListFile("RXexcl.dat"), "Docs\\*.txt\r\n");
  r = Run({"rules", "test", "receive", "C:\\Docs", "a.txt"});
  EXPECT_EQ(0, r.exitCode) << r.err;
  EXPECT_EQ("include\n", r.out);
  EXPECT_NE(std::string::npos,
            r.err.find("Illegal path in exclusion/mapping file. Item ignored: \nDOCS\\*.TXT"))
      << r.err;
}

TEST_F(RulesCommand, WrongWordsGiveTheUsage) {
  // The three argument lists are malformed in different ways: no subcommand, an unknown side, and
  // a missing file name.
  for (const std::vector<std::string>& args : {std::vector<std::string>{"rules"},
                                               {"rules", "test", "sideways", "C:\\", "a"},
                                               {"rules", "test", "send", "C:\\Docs"}}) {
    CliResult r = Run(args);
    // Each gives status 2 with nothing on stdout and an explanation on stderr.
    EXPECT_EQ(2, r.exitCode);
    EXPECT_EQ("", r.out);
    EXPECT_FALSE(r.err.empty());
  }
}

}  // namespace
}  // namespace px
