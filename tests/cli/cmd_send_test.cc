/*
 * Runs the workgroup, scan and send commands against a stick folder bound to drive A, and feeds
 * the answers to prompts through standard input. SetUp binds A, makes C the only Source Drive and
 * A the Transfer Drive, turns the review list off, and writes .keep so the stick folder is there.
 * The tests make a Work Group and join it, then send a new file into CONTROL.0001 and DATA. They
 * also decline a reviewed Send and then accept it, compare folder snapshots around a dry run, and
 * check that a prompt left unanswered is not success.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "cli/cli_run.h"

namespace px {
namespace {

// One computer with its Source Drive C and a stick bound to A; the Work Group is two computers
// and this one is number 1.
class SendCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = user_.Install();
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"drives", "set", "A", "R", user_.Path("stick")},
                                               {"settings", "set", "sourceDrives", "C"},
                                               {"settings", "set", "transferDrive", "A"},
                                               {"settings", "set", "sendReviewList", "false"}}) {
      // A failed step is fatal in SetUp, so gtest then skips the test body.
      ASSERT_EQ(0, Run(args).exitCode) << args[0];
    }
    WriteTestFile(user_.Path("stick/.keep"), "");
  }
  // With the default empty input, any prompt meets end of input.
  CliResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    return user_.Run(program_, args, input);
  }

  CliUser user_;
  std::string program_;
};

TEST_F(SendCommand, WorkGroupThenSendOntoTheStick) {
  CliResult size = Run({"workgroup", "size", "2"}, "\n");  // OK at the prompt for disk 1
  ASSERT_EQ(0, size.exitCode) << size.err;
  // Sizing the group lists every slot as open and this computer as unassigned.
  EXPECT_EQ(" 1 open\n 2 open\nThis computer is unassigned.\n", size.out);
  EXPECT_NE(std::string::npos, size.err.find("Please insert the \"Paxtrel Transfer Disk # 1\""));
  CliResult join = Run({"workgroup", "join"});
  ASSERT_EQ(0, join.exitCode) << join.err;
  // Joining takes slot 1, the first open one, and marks it as this computer.
  EXPECT_EQ(0u, join.out.find(" 1 assigned ")) << join.out;
  EXPECT_NE(std::string::npos, join.out.find("(this computer)\n 2 open\n")) << join.out;
  EXPECT_EQ(0, Run({"workgroup", "name", "DESK"}).exitCode);
  EXPECT_EQ(" 1 assigned DESK  (this computer)\n 2 open\n", Run({"workgroup"}).out);
  // assign 33 is refused as a usage error, status 2.
  EXPECT_EQ(2, Run({"workgroup", "assign", "33"}).exitCode);

  // The scan runs before a.txt is written, so the Send sees a.txt as new and copies it.
  ASSERT_EQ(0, Run({"scan"}).exitCode);
  WriteTestFile(user_.Path("c/Docs/a.txt"), "hello");
  CliResult send = Run({"send"});
  ASSERT_EQ(0, send.exitCode) << send.err;
  EXPECT_NE(std::string::npos, send.err.find("Copying C:\\Docs\\a.txt")) << send.err;
  EXPECT_NE(std::string::npos, send.err.find("FINISHED. Please remove your Transfer Disk"));
  const std::string control = ReadTestFile(user_.Path("stick/CONTROL.0001"));
  // The control file names a.txt with data number 0000001 and the *2* marker, and DATA/0000001
  // holds the file's bytes.
  EXPECT_NE(std::string::npos, control.find(" a.txt <0000001>*2*\r\n")) << control;
  EXPECT_EQ("hello", ReadTestFile(user_.Path("stick/DATA/0000001")));

  // Reviewed and declined: nothing is touched, and the next Send sends it (exit status 4, stopped
  // by the user).
  ASSERT_EQ(0, Run({"settings", "set", "sendReviewList", "true"}).exitCode);
  WriteTestFile(user_.Path("c/Docs/b.txt"), "later");
  // n answers the review prompt, which lists b.txt with its size of 5 under its folder.
  CliResult declined = Run({"send"}, "n\n");
  EXPECT_EQ(4, declined.exitCode);
  EXPECT_NE(std::string::npos, declined.out.find("C:\\Docs\n")) << declined.out;
  EXPECT_NE(std::string::npos, declined.out.find(" b.txt  5 ")) << declined.out;
  EXPECT_NE(std::string::npos, declined.err.find("Your next Send sends these changes"));
  // The stick's control file is byte for byte what the first Send wrote.
  EXPECT_EQ(control, ReadTestFile(user_.Path("stick/CONTROL.0001")));
  // Accepting the review: the Send first reports that the last one did not finish, then adds b.txt
  // to the same control file.
  CliResult later = Run({"send"}, "y\n");
  ASSERT_EQ(0, later.exitCode) << later.err;
  EXPECT_NE(std::string::npos,
            later.err.find("The last Send did not finish; its changes are sent now."));
  EXPECT_NE(std::string::npos, ReadTestFile(user_.Path("stick/CONTROL.0001")).find(" b.txt <"));
}

// Every entry below `root`, each file with its size and a hash of its bytes.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  // Folders map to <folder>, and files map to their size and the std::hash of their bytes.
  // std::hash values only need to agree within one run of the test, and that is all the
  // comparisons here need.
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file()) {
      files[path] = "<folder>";
      continue;
    }
    const std::string bytes = ReadTestFile(path);
    files[path] =
        std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>()(bytes));
  }
  return files;
}

TEST_F(SendCommand, DryRunTellsWhatTheSendWouldWriteAndWritesNothing) {
  ASSERT_EQ(0, Run({"scan"}).exitCode);
  WriteTestFile(user_.Path("c/Docs/a.txt"), "hello");
  WriteTestFile(user_.Path("c/Docs/b.txt"), "world!");
  // Snapshots taken after the scan and the file writes, before any dry run.
  const auto program = Snapshot(user_.Path("program")), stick = Snapshot(user_.Path("stick"));
  // Two runs, so a first run that left anything behind would show up in the second run's
  // snapshots.
  for (int run = 0; run < 2; ++run) {
    CliResult dry = Run({"send", "--dry-run"});
    ASSERT_EQ(0, dry.exitCode) << dry.err;
    // Two files of 5 and 6 bytes make 11 bytes. Only the first 67 characters are compared, so the
    // disk size that follows is not checked.
    EXPECT_EQ("The Send would write 2 files, 11 bytes (11 bytes): about 1 disk of ",
              dry.out.substr(0, 67))
        << dry.out;
    EXPECT_EQ(program, Snapshot(user_.Path("program")));
    EXPECT_EQ(stick, Snapshot(user_.Path("stick")));
  }
  // --dry-run given twice is a usage error.
  EXPECT_EQ(2, Run({"send", "--dry-run", "--dry-run"}).exitCode);
}

TEST_F(SendCommand, EndOfInputAtAPromptIsNotSuccess) {
  ASSERT_EQ(0, Run({"scan"}).exitCode);
  WriteTestFile(user_.Path("c/x.txt"), "x");
  // A is rebound to a folder that does not exist, so the Send has to ask for disk 1.
  ASSERT_EQ(0, Run({"drives", "set", "A", "R", user_.Path("nostick")}).exitCode);
  CliResult r = Run({"send"});  // the prompt for disk 1 gets no answer
  EXPECT_NE(0, r.exitCode);
  // A set number of 4 is refused as a usage error; `database` lists sets 1 to 3 only.
  EXPECT_EQ(2, Run({"send", "--database-set", "4"}).exitCode);
}

}  // namespace
}  // namespace px
