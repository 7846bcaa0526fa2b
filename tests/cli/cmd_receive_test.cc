// `paxtrel receive` killed at many points and run again: every computer ends with the sender's
// tree, nothing is lost or left half-written, for this computer or the other one, and the disk
// still ends clean.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <random>

#include "cli/cli_run.h"
#include "receive/receive_fixture.h"

namespace px {
namespace {

const LocalTime kT = MakeLocalTime(2009, 9, 9, 9, 9, 9);

// The file here as the sender had it when it deleted it.
void PutDeletedVersion(const std::string& path) {
  WriteTestFile(path, "old");
  SetTestFileTime(path, 2009, 9, 9, 9, 9, 9);
}

std::string Content(int i) { return std::string(size_t(i * 7 % 50 + 1), char('a' + i % 26)); }

// Files both computers have and the Send replaces, three in a row between the new files of F1
// and F2, so that a kill can fall between two replacements queued together: the old versions,
// written before every run, must end in the Trash.
constexpr int kUpdates = 12;
std::string UpdatePath(int i) {
  return "c/Work/F" + std::to_string(1 + i % 2) + "/upd" + std::to_string(i);
}
std::string OldVersion(int i) { return "old version " + std::to_string(i); }

// GIO refuses a tmpfs: there the old versions are replaced without the Trash.
bool TrashWorks(const CliUser& user) {
  struct statfs fs;
  return statfs(user.Path("c").c_str(), &fs) == 0 && fs.f_type != 0x01021994;
}

void PutOldVersions(const CliUser& user) {
  for (int i = 0; i < kUpdates; ++i) {
    WriteTestFile(user.Path(UpdatePath(i)), OldVersion(i));
    SetTestFileTime(user.Path(UpdatePath(i)), 2001, 1, 1, 1, 1, 1);
  }
}

// One disk: 40 files for both computers in four folders and 12 files replaced among them, 5 for
// each alone, a file of 300000 bytes, a deletion and an emptied folder.
void MakeSet(DiskSet& disks) {
  int32_t number = 0;
  int records = 0;
  auto file = [&](const std::string& name, const std::string& bytes, const char* to,
                  char kind = kCreatedMark) {
    disks.AddRecord(1, FileRecord(name, int64_t(bytes.size()), kT, ++number, to, kind));
    disks.AddData(1, number, bytes);
    ++records;
  };
  for (int folder = 0; folder < 4; ++folder) {
    disks.AddRecord(1, FolderRecord("C:\\Work\\F" + std::to_string(folder), "*23*"));
    ++records;
    for (int i = 0; i < 10; ++i) {
      file("file" + std::to_string(i), Content(folder * 10 + i), "*23*");
      if (folder >= 1 && folder <= 2 && i % 4 == 3) {  // after file3 and file7 of F1 and F2
        for (int k = 0; k < 3; ++k) {
          const int update = (folder - 1) + 2 * (i / 4) + 4 * k;
          file("upd" + std::to_string(update), Content(300 + update), "*23*", kUpdatedMark);
        }
      }
    }
  }
  file("big.bin", std::string(300000, 'B'), "*23*");
  disks.AddRecord(1, DeletionRecord("old.txt", 3, kT, "*23*"));
  ++records;
  disks.AddRecord(1, FolderRecord("C:\\Work\\Gone", "*23*"));
  disks.AddRecord(1, FolderRemovalRecord("*23*"));
  records += 2;
  const int common = records;
  disks.AddRecord(1, FolderRecord("C:\\Work\\OnlyB", "*2*"));
  for (int i = 0; i < 5; ++i) file("b" + std::to_string(i), Content(100 + i), "*2*");
  disks.AddRecord(1, FolderRecord("C:\\Work\\OnlyC", "*3*"));
  for (int i = 0; i < 5; ++i) file("c" + std::to_string(i), Content(200 + i), "*3*");
  // Each computer's own folder and its five files.
  disks.SetCounts({{2, common + 6}, {3, common + 6}});
}

void CheckTree(const CliUser& user, char only) {
  for (int folder = 0; folder < 4; ++folder) {
    for (int i = 0; i < 10; ++i) {
      std::string path = "c/Work/F" + std::to_string(folder) + "/file" + std::to_string(i);
      EXPECT_EQ(Content(folder * 10 + i), ReadTestFile(user.Path(path))) << path;
    }
  }
  EXPECT_EQ(std::string(300000, 'B'), ReadTestFile(user.Path("c/Work/F3/big.bin")));
  EXPECT_FALSE(TestFileExists(user.Path("c/Work/F3/old.txt")));
  EXPECT_FALSE(TestFileExists(user.Path("c/Work/Gone")));
  const std::string mine = only == 'b' ? "OnlyB/b" : "OnlyC/c";
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(Content((only == 'b' ? 100 : 200) + i),
              ReadTestFile(user.Path("c/Work/" + mine + std::to_string(i))));
  }
  EXPECT_FALSE(TestFileExists(user.Path(only == 'b' ? "c/Work/OnlyC" : "c/Work/OnlyB")));
  const std::string noTemporary = "test -z \"$(find '" + user.Path("c/Work") + "' -name '.~px*')\"";
  EXPECT_EQ(0, system(noTemporary.c_str())) << "a temporary file was left behind";
  EXPECT_FALSE(TestFileExists(user.Path("program/px_receive.jnl")));
  for (int i = 0; i < kUpdates; ++i) {
    EXPECT_EQ(Content(300 + i), ReadTestFile(user.Path(UpdatePath(i)))) << i;
  }
  if (!TrashWorks(user)) return;
  // Each old version went to the Trash once, before the new one took its name, and so did the
  // deleted file; nothing else did. A Receive killed inside the Trash's own steps can leave the
  // name taken there, so the next one gives the file another: the bytes tell.
  std::vector<std::string> inTrash;
  const std::string trash = user.env.dataHome + "/Trash/files";
  if (DIR* dir = opendir(trash.c_str())) {
    while (dirent* e = readdir(dir)) {
      if (e->d_name[0] != '.') inTrash.push_back(ReadTestFile(trash + "/" + e->d_name));
    }
    closedir(dir);
  }
  std::vector<std::string> expected = {"old"};
  for (int i = 0; i < kUpdates; ++i) expected.push_back(OldVersion(i));
  std::sort(inTrash.begin(), inTrash.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, inTrash);
}

// Runs `paxtrel receive` and sends it `signal` (SIGKILL unless told) once `killAfter` status
// lines of changes have appeared on standard error (never, when it ends first). True when the
// signal was sent and, for SIGKILL, killed it. `exitCode` gets the status it exited with.
bool ReceiveKilledAfter(const CliUser& user, const std::string& program, int killAfter,
                        int signal = SIGKILL, int* exitCode = nullptr) {
  int pipeFds[2];
  EXPECT_EQ(0, pipe(pipeFds));
  std::vector<std::string> vars = user.ChildEnvironment();
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::string p = program, cmd = "receive";
  char* argv[] = {p.data(), cmd.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  pid_t pid;
  EXPECT_EQ(0, posix_spawn(&pid, p.c_str(), &actions, nullptr, argv, envp.data()));
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  std::string err;
  int seen = 0;
  bool killed = false;
  char buffer[4096];
  for (ssize_t n; (n = read(pipeFds[0], buffer, sizeof buffer)) > 0;) {
    err.append(buffer, size_t(n));
    for (const char* word : {"CREATING: ", "UPDATING: ", "DELETING: ", "REMOVING FOLDER: "}) {
      for (size_t at = 0; (at = err.find(word, at)) != std::string::npos; at += 1) ++seen;
    }
    err.erase(0, err.size() > 40 ? err.size() - 40 : 0);
    if (!killed && seen >= killAfter) {
      kill(pid, signal);
      killed = true;
    }
  }
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return killed && (signal != SIGKILL || WIFSIGNALED(status));
}

TEST(ReceiveCommand, KilledAnywhereAndRunAgainEndsWithEverything) {
  std::mt19937 random(20091009);
  DiskSet disks;
  CliUser b, c;
  std::string programs[2];
  for (int u = 0; u < 2; ++u) {
    CliUser& user = u == 0 ? b : c;
    programs[u] = user.Install();
    for (std::vector<std::string> words :
         {std::vector<std::string>{"settings", "set", "computerId", u == 0 ? "2" : "3"},
          {"settings", "set", "transferDrive", "A"},
          {"settings", "set", "recvWarnNewer", "false"},
          {"settings", "set", "recvWarnFileDeletion", "false"},
          {"settings", "set", "recvWarnFolderDeletion", "false"},
          {"settings", "set", "recvAllowFileDeletion", "true"},
          {"settings", "set", "recvAllowFolderDeletion", "true"},
          {"drives", "set", "A", "R", disks.Stick()}}) {
      CliResult r = user.Run(programs[u], words);
      ASSERT_EQ(0, r.exitCode) << r.err;
    }
  }
  int killedRuns = 0;
  for (int run = 0; run < 50; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    disks.Clear();
    MakeSet(disks);
    disks.Insert(1);
    for (int u = 0; u < 2; ++u) {
      CliUser& user = u == 0 ? b : c;
      std::string wipe = "rm -rf '" + user.Path("c/Work") + "' '" +
                         user.Path("program/XinList.dat") + "' '" +
                         user.Path("program/XinList.num") + "'";
      ASSERT_EQ(0, system(wipe.c_str()));
      ASSERT_EQ(0, system(("rm -rf '" + user.env.dataHome + "/Trash'").c_str()));
      PutOldVersions(user);
      PutDeletedVersion(user.Path("c/Work/F3/old.txt"));
      mkdir(user.Path("c/Work/Gone").c_str(), 0755);

      if (ReceiveKilledAfter(user, programs[u], int(random() % 64))) ++killedRuns;
      CliResult again = user.Run(programs[u], {"receive"});
      EXPECT_EQ(0, again.exitCode) << again.err;
      CheckTree(user, u == 0 ? 'b' : 'c');
    }
    EXPECT_EQ("", disks.Control(1));
    for (int32_t n = 1; n <= 55; ++n) EXPECT_FALSE(disks.HasData(1, n)) << n;
    EXPECT_EQ(0, disks.Count(2));
    EXPECT_EQ(0, disks.Count(3));
    if (HasFailure()) break;
  }
  EXPECT_GT(killedRuns, 40);  // most runs were really killed half-way
}

// Ctrl+C stops the Receive between two records with exit status 4; the next one brings in the
// rest, and the disk ends clean.
TEST(ReceiveCommand, CtrlCStopsAndTheNextReceiveBringsTheRest) {
  DiskSet disks;
  CliUser b;
  const std::string program = b.Install();
  for (std::vector<std::string> words :
       {std::vector<std::string>{"settings", "set", "computerId", "2"},
        {"settings", "set", "transferDrive", "A"},
        {"settings", "set", "recvWarnNewer", "false"},
        {"settings", "set", "recvWarnFileDeletion", "false"},
        {"settings", "set", "recvWarnFolderDeletion", "false"},
        {"drives", "set", "A", "R", disks.Stick()}}) {
    ASSERT_EQ(0, b.Run(program, words).exitCode);
  }
  MakeSet(disks);
  disks.Insert(1);
  PutOldVersions(b);
  PutDeletedVersion(b.Path("c/Work/F3/old.txt"));
  mkdir(b.Path("c/Work/Gone").c_str(), 0755);
  int exitCode = -1;
  ASSERT_TRUE(ReceiveKilledAfter(b, program, 8, SIGINT, &exitCode));
  EXPECT_EQ(4, exitCode);
  EXPECT_TRUE(TestFileExists(b.Path("program/px_receive.jnl")));
  CliResult again = b.Run(program, {"receive"});
  EXPECT_EQ(0, again.exitCode) << again.err;
  CheckTree(b, 'b');
  EXPECT_EQ(0, disks.Count(2));
  EXPECT_EQ(std::string::npos, disks.Control(1).find("*2"));
}

// The exit status tells a script how the Receive ended.
TEST(ReceiveCommand, ExitStatusSaysHowItEnded) {
  struct Row {
    const char* name;
    const char* computerId;
    int32_t count;     // for ID 2 on disk 1, which holds one file for it
    bool blockFolder;  // a file stands where the file's folder must be made
    const char* input;
    int exitCode;
  };
  const Row rows[] = {
      {"everything received", "2", 2, false, "", 0},
      {"nothing for this computer", "2", 0, false, "", 0},
      {"no Computer ID", "0", 2, false, "", 5},
      {"a file left out", "2", 2, true, "c\n", 3},
      {"ended at the prompt for a disk that does not exist", "2", 6, false, "c\nc\nc\nc\ny\n", 4},
      // Nobody to answer: every prompt for the missing disk takes Cancel, the exit question
      // goes unanswered, and the program ends instead of asking for ever.
      {"end of input at the prompts for a disk that does not exist", "2", 6, false, "", 2},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    DiskSet disks;
    CliUser user;
    const std::string program = user.Install();
    for (std::vector<std::string> words :
         {std::vector<std::string>{"settings", "set", "computerId", row.computerId},
          {"settings", "set", "transferDrive", "A"},
          {"drives", "set", "A", "R", disks.Stick()}}) {
      ASSERT_EQ(0, user.Run(program, words).exitCode);
    }
    disks.AddRecord(1, FolderRecord("C:\\In", "*2*"));
    disks.AddRecord(1, FileRecord("a.txt", 1, kT, 1, "*2*"));
    disks.AddData(1, 1, "a");
    disks.SetCounts({{2, row.count}});
    disks.Insert(1);
    if (row.blockFolder) WriteTestFile(user.Path("c/In"), "a file, not a folder");

    CliResult r = user.Run(program, {"receive"}, row.input);

    EXPECT_EQ(row.exitCode, r.exitCode) << r.out << r.err;
    const bool received = row.count > 0 && !row.blockFolder && row.exitCode != 5;
    EXPECT_EQ(received, TestFileExists(user.Path("c/In/a.txt")));
    EXPECT_FALSE(TestFileExists(user.Path("program/px_receive.jnl")));
  }
}

}  // namespace
}  // namespace px

namespace px {
namespace {

// A received deletion of a file that is another version here: the terminal shows the question
// with both versions; Enter and the end of the input keep the file, "n" moves it to the Trash.
TEST(ReceiveCommand, AConflictIsAskedOnTheTerminal) {
  struct Row {
    const char* input;
    bool kept;
  };
  for (const Row& row : {Row{"", true}, Row{"\n", true}, Row{"n\n", false}}) {
    SCOPED_TRACE(std::string("input \"") + row.input + "\"");
    DiskSet disks;
    CliUser user;
    const std::string program = user.Install();
    for (std::vector<std::string> words :
         {std::vector<std::string>{"settings", "set", "computerId", "2"},
          {"settings", "set", "transferDrive", "A"},
          {"settings", "set", "recvWarnFileDeletion", "false"},
          {"drives", "set", "A", "R", disks.Stick()}}) {
      ASSERT_EQ(0, user.Run(program, words).exitCode);
    }
    disks.AddRecord(1, FolderRecord("C:\\In", "*2*"));
    disks.AddRecord(1, DeletionRecord("edited.txt", 3, kT, "*2*"));
    disks.SetCounts({{2, 2}});
    disks.Insert(1);
    WriteTestFile(user.Path("c/In/edited.txt"), "edited here");
    SetTestFileTime(user.Path("c/In/edited.txt"), 2010, 1, 2, 3, 4, 5);

    CliResult r = user.Run(program, {"receive"}, row.input);
    EXPECT_EQ(0, r.exitCode) << r.err;
    EXPECT_NE(std::string::npos,
              (r.out + r.err)
                  .find("Your version:\n11 bytes\nmodified on  1-02-2010  3:04:05\n\nThe deleted "
                        "version:\n3 bytes\nmodified on  9-09-2009  9:09:09\n"))
        << r.out << r.err;
    EXPECT_NE(std::string::npos, (r.out + r.err).find("[Enter: yes]")) << r.out << r.err;
    EXPECT_EQ(row.kept, TestFileExists(user.Path("c/In/edited.txt")));
    const std::string trashed = user.Path("data/Trash/files/edited.txt");
    if (row.kept) {
      EXPECT_FALSE(TestFileExists(trashed));
    } else {
      EXPECT_EQ("edited here", ReadTestFile(trashed));
    }
  }
}

}  // namespace
}  // namespace px
