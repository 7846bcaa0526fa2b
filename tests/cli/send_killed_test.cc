// `paxtrel send` killed at random points (during the scan, the compare, the copying, at a disk
// prompt), each time followed by a plain Send and the Receives of the two other computers: the
// next Send repairs the set and sends the killed Send's changes with its own, each file once; the
// receivers end with the sender's tree; the set ends empty, its counts 0, and no disk is asked
// for that does not exist.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <random>

#include "cli/cli_run.h"
#include "disks/layout.h"
#include "platform/file_lock.h"

namespace px {
namespace {

// Runs `paxtrel send` with standard input held open (a disk prompt waits for an answer) and
// sends it `signal` once `killAfter` lines have come on standard error, or once a disk prompt
// shows when `killAtPrompt`. True when the signal was sent (and, for SIGKILL, killed it);
// *waitStatus is the wait status, *errText what came on standard error.
bool SendKilled(const CliUser& user, const std::string& program, int killAfter, bool killAtPrompt,
                int signal = SIGKILL, int* waitStatus = nullptr, std::string* errText = nullptr) {
  int errPipe[2], inPipe[2];
  EXPECT_EQ(0, pipe(errPipe));
  EXPECT_EQ(0, pipe(inPipe));
  std::vector<std::string> vars = user.ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string p = program, cmd = "send";
  char* argv[] = {p.data(), cmd.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  posix_spawn_file_actions_addclose(&actions, inPipe[1]);
  pid_t pid;
  EXPECT_EQ(0, posix_spawn(&pid, p.c_str(), &actions, nullptr, argv, envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  close(errPipe[1]);
  close(inPipe[0]);
  std::string err, all;
  int lines = 0;
  bool killed = false;
  char buffer[4096];
  for (ssize_t n; (n = read(errPipe[0], buffer, sizeof buffer)) > 0;) {
    for (ssize_t i = 0; i < n; ++i) lines += buffer[i] == '\n';
    err.append(buffer, size_t(n));
    all.append(buffer, size_t(n));
    const bool atPrompt = err.find("Please insert the") != std::string::npos;
    if (!killed && ((killAtPrompt && atPrompt) || (!killAtPrompt && lines >= killAfter))) {
      kill(pid, signal);
      killed = true;
    }
  }
  close(errPipe[0]);
  close(inPipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (waitStatus) *waitStatus = status;
  if (errText) *errText = all;
  return killed && (signal != SIGKILL || WIFSIGNALED(status));
}

struct Computer {
  CliUser user;
  std::string program;
  CliResult Run(const std::vector<std::string>& args, const std::string& input = "") {
    return user.Run(program, args, input);
  }
};

void Prepare(Computer& pc, const std::string& stick, int id) {
  pc.program = pc.user.Install();
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"drives", "set", "A", "R", stick},
           {"settings", "set", "sourceDrives", "C"},
           {"settings", "set", "transferDrive", "A"},
           {"settings", "set", "sendReviewList", "false"},
           {"settings", "set", "recvWarnNewer", "false"},
           {"settings", "set", "recvWarnFileDeletion", "false"},
           {"settings", "set", "recvWarnFolderDeletion", "false"},
           {"settings", "set", "recvAllowFileDeletion", "true"},
           {"settings", "set", "recvAllowFolderDeletion", "true"}}) {
    CliResult r = pc.Run(args);
    ASSERT_EQ(0, r.exitCode) << args[0] << " " << args[2] << ": " << r.err;
  }
  if (id == 1) {
    CliResult size = pc.Run({"workgroup", "size", "3"}, "\n");
    ASSERT_EQ(0, size.exitCode) << size.err;
  }
  CliResult join = pc.Run({"workgroup", "assign", std::to_string(id)});
  ASSERT_EQ(0, join.exitCode) << join.err;
  ASSERT_EQ(0, pc.Run({"scan"}).exitCode);
}

// The stick of a set: a folder that holds something, as a blank stick does.
std::string StickIn(const TempDir& set) {
  WriteTestFile(set.path() + "/stick/.keep", "");
  return set.path() + "/stick";
}

std::map<std::string, std::string> Tree(const std::string& root) {
  std::map<std::string, std::string> files;
  std::string list = root + "/../tree.txt";
  std::string cmd = "cd '" + root + "' && find . -type f | sort > '" + list + "'";
  EXPECT_EQ(0, system(cmd.c_str()));
  std::string names = ReadTestFile(list);
  for (size_t at = 0; at < names.size();) {
    size_t end = names.find('\n', at);
    const std::string name = names.substr(at, end - at);
    files[name] = ReadTestFile(root + "/" + name);
    at = end + 1;
  }
  return files;
}

void ExpectSameFiles(const std::map<std::string, std::string>& sent,
                     const std::map<std::string, std::string>& received) {
  for (const auto& [name, bytes] : sent) {
    auto found = received.find(name);
    if (found == received.end()) {
      ADD_FAILURE() << name << " did not arrive";
    } else if (found->second != bytes) {
      ADD_FAILURE() << name << " arrived with other bytes";
    }
  }
  for (const auto& [name, bytes] : received) {
    if (!sent.count(name)) ADD_FAILURE() << name << " is still there";
  }
}

TEST(SendKilled, KilledAnywhereThenSentAgainLosesNothingAndSendsNothingTwice) {
  TempDir set;
  const std::string stick = StickIn(set);
  Computer a, b, c;
  Prepare(a, stick, 1);
  Prepare(b, stick, 2);
  Prepare(c, stick, 3);
  std::mt19937 random(20261217);
  int killed = 0, killedAtPrompt = 0;
  for (int run = 0; run < 34; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // Every version of a file gets a time of its own: a Receive takes a file of the same size
    // and time for the same file.
    for (int k = 0; k < 6; ++k) {
      const std::string path = a.user.Path("c/W/F" + std::to_string(k % 3) + "/r" +
                                           std::to_string(run) + "-" + std::to_string(k) + ".txt");
      WriteTestFile(path, std::string(size_t(20 + random() % 3000), char('a' + run % 26)));
      SetTestFileTime(path, 2020, 1, 1 + run / 24, run % 24, k, 0);
    }
    if (run > 0) {
      const std::string changed = a.user.Path("c/W/F1/r" + std::to_string(run - 1) + "-1.txt");
      WriteTestFile(changed, "changed in run " + std::to_string(run));
      SetTestFileTime(changed, 2021, 1, 1 + run / 24, run % 24, 30, 0);
      std::remove(a.user.Path("c/W/F2/r" + std::to_string(run - 1) + "-2.txt").c_str());
    }
    const bool atPrompt = run % 5 == 4;
    if (atPrompt) {
      ASSERT_EQ(0, rename(stick.c_str(), (stick + ".out").c_str()));
    }
    const bool wasKilled = SendKilled(a.user, a.program, int(random() % 16), atPrompt);
    if (atPrompt) {
      ASSERT_EQ(0, rename((stick + ".out").c_str(), stick.c_str()));
    }
    killed += wasKilled;
    killedAtPrompt += wasKilled && atPrompt;

    CliResult send = a.Run({"send"});
    ASSERT_EQ(0, send.exitCode) << send.err;
    EXPECT_EQ(std::string::npos, send.err.find("Please insert")) << send.err;
    // Each file once on the set, and counts equal to the records.
    const std::string control = ReadTestFile(stick + "/CONTROL.0001");
    std::map<std::string, int> seen;
    int records = 0;
    for (size_t at = 0; at < control.size();) {
      size_t end = control.find("\r\n", at);
      ASSERT_NE(std::string::npos, end) << "a cut-off record";
      const std::string line = control.substr(at, end - at);
      at = end + 2;
      ControlRecord record;
      ASSERT_EQ(nullptr, ParseControlRecord(line, &record)) << line;
      ++records;
      if (record.kind == RecordKind::Created || record.kind == RecordKind::Updated) {
        EXPECT_EQ(1, ++seen[std::string(record.name)]) << record.name;
      }
    }
    const DiskSetCounts counts =
        DecodeDiskSetCounts(ReadTestFile(stick + "/" + std::string(kCountsFileName)));
    EXPECT_EQ(records, counts.pendingRecords[1]);
    EXPECT_EQ(records, counts.pendingRecords[2]);
    EXPECT_FALSE(TestFileExists(stick + "/px_reserve"));
    EXPECT_FALSE(TestFileExists(stick + "/px_diskID.0002"));

    for (Computer* receiver : {&b, &c}) {
      CliResult receive = receiver->Run({"receive"});
      ASSERT_EQ(0, receive.exitCode) << receive.err;
      ExpectSameFiles(Tree(a.user.Path("c/W")), Tree(receiver->user.Path("c/W")));
    }
    EXPECT_EQ("", ReadTestFile(stick + "/CONTROL.0001"));
    const DiskSetCounts after =
        DecodeDiskSetCounts(ReadTestFile(stick + "/" + std::string(kCountsFileName)));
    for (int32_t count : after.pendingRecords) EXPECT_EQ(0, count);
  }
  EXPECT_GE(killed, 30);
  EXPECT_GE(killedAtPrompt, 5);
}

// Ctrl+C while copying stops the Send at the next file: exit status 4, nothing of it on the set,
// and the next Send sends it all.
TEST(SendKilled, CtrlCStopsAtAFileBoundaryAndTheNextSendSendsIt) {
  TempDir set;
  const std::string stick = StickIn(set);
  Computer a;
  Prepare(a, stick, 1);
  for (int i = 0; i < 300; ++i) {
    WriteTestFile(a.user.Path("c/W/f" + std::to_string(i) + ".txt"), std::string(3000, 'x'));
  }
  int status = 0;
  std::string err;
  ASSERT_TRUE(SendKilled(a.user, a.program, 12, false, SIGINT, &status, &err));
  ASSERT_TRUE(WIFEXITED(status)) << err;
  EXPECT_EQ(4, WEXITSTATUS(status)) << err;
  EXPECT_NE(std::string::npos, err.find("The Send was stopped")) << err;
  EXPECT_NE(std::string::npos, err.find("Copying ")) << "stopped before the copying: " << err;
  EXPECT_EQ("", ReadTestFile(stick + "/CONTROL.0001"));
  const DiskSetCounts counts =
      DecodeDiskSetCounts(ReadTestFile(stick + "/" + std::string(kCountsFileName)));
  for (int32_t count : counts.pendingRecords) EXPECT_EQ(0, count);
  EXPECT_FALSE(TestFileExists(stick + "/DATA/0000001"));

  CliResult again = a.Run({"send"});
  ASSERT_EQ(0, again.exitCode) << again.err;
  EXPECT_NE(std::string::npos,
            again.err.find("The last Send did not finish; its changes are sent now."));
  const DiskSetCounts sent =
      DecodeDiskSetCounts(ReadTestFile(stick + "/" + std::string(kCountsFileName)));
  EXPECT_EQ(301, sent.pendingRecords[1]);  // the folder and its 300 files
}

// A second Send while another run holds this computer, or the Transfer Disk, is refused at once
// (exit status 5) and writes nothing.
TEST(SendKilled, ASecondRunIsRefusedAtOnce) {
  TempDir set;
  const std::string stick = StickIn(set);
  Computer a;
  Prepare(a, stick, 1);
  WriteTestFile(a.user.Path("c/W/x.txt"), "x");
  for (bool computer : {true, false}) {
    SCOPED_TRACE(computer ? "the program folder" : "the Transfer Disk");
    FileLock other;  // as another process holds it
    ASSERT_EQ(kIoOk, computer ? other.TryLock(a.user.Path("program/px_run.lock"), false)
                              : other.TryLock(stick, true));
    CliResult refused = a.Run({"send"});
    EXPECT_EQ(5, refused.exitCode) << refused.err;
    EXPECT_NE(std::string::npos, refused.err.find("is in use by another Send Files or Receive"))
        << refused.err;
    EXPECT_FALSE(TestFileExists(stick + "/CONTROL.0001"));
  }
  CliResult send = a.Run({"send"});
  EXPECT_EQ(0, send.exitCode) << send.err;
  EXPECT_NE(std::string::npos, ReadTestFile(stick + "/CONTROL.0001").find("x.txt"));
}

}  // namespace
}  // namespace px
