// Runs the built terminal edition (its path in $PAXTREL_CLI, set by the build for cli_test) as a
// user with a fresh home of his own: HOME and the XDG folders inside a temporary tree, drive
// letters bound to folders of that tree, the temporary folder (TMPDIR) the tree itself, nothing
// else of the environment passed on.
#pragma once
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/drives.h"
#include "platform/environment.h"
#include "support/test_computer.h"

namespace px {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class CliUser {
 public:
  CliUser() {
    env.home = tree.path() + "/home";
    env.configHome = tree.path() + "/config";
    env.dataHome = tree.path() + "/data";
    env.user = "ann";
    WriteTestFile(env.home + "/.keep", "");
    // Fixed letters, so that no test depends on the mounts of the machine it runs on.
    DriveMap map;
    map['A'] = Drive{'R', Path("a")};
    map['C'] = Drive{'F', Path("c")};
    WriteTestFile(Path("a/.keep"), "");
    WriteTestFile(Path("c/.keep"), "");
    EXPECT_EQ(kIoOk, SaveDriveMap(env, map));
  }

  std::string Path(const std::string& relative) const { return tree.path() + "/" + relative; }

  // The binary under test.
  static std::string Program() {
    const char* path = std::getenv("PAXTREL_CLI");
    if (!path || !*path) ADD_FAILURE() << "PAXTREL_CLI does not name the paxtrel binary";
    return path ? path : "";
  }

  // The environment of a program started for this user: its HOME and folders in the tree.
  std::vector<std::string> ChildEnvironment() const {
    return {"HOME=" + env.home, "XDG_CONFIG_HOME=" + env.configHome,
            "XDG_DATA_HOME=" + env.dataHome, "USER=" + env.user, "PATH=/usr/bin:/bin",
            // Local sockets of the programs stay in the tree.
            "TMPDIR=" + tree.path()};
  }

  // Runs `program` with `args` in the tree, `input` on standard input.
  CliResult Run(const std::string& program, const std::vector<std::string>& args,
                const std::string& input = "") const {
    WriteTestFile(Path("stdin"), input);
    std::vector<std::string> words = {program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<std::string> vars = ChildEnvironment();
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    std::string in = Path("stdin"), out = Path("stdout"), err = Path("stderr");
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, tree.path().c_str());
    CliResult result;
    pid_t pid;
    int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) {
      ADD_FAILURE() << "cannot start " << program;
      return result;
    }
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = ReadTestFile(out);
    result.err = ReadTestFile(err);
    return result;
  }

  // Installs into <tree>/program and returns the installed program.
  std::string Install() const {
    CliResult r = Run(Program(), {"install", "--program-folder", Path("program")});
    EXPECT_EQ(0, r.exitCode) << r.err;
    return Path("program/paxtrel");
  }

  TempDir tree;
  Environment env;
};

}  // namespace px
