// The exit statuses of the terminal edition, as a script sees them: 0 only when the whole job
// was done, and one value for each other way a command can end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "core/run_outcome.h"

namespace px {
namespace {

struct ExitCase {
  const char* what;
  std::vector<std::string> args;
  std::string input;
  int status;
};

void RunCases(const CliUser& user, const std::string& program, const std::vector<ExitCase>& cases) {
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.what);
    CliResult r = user.Run(program, c.args, c.input);
    EXPECT_EQ(c.status, r.exitCode) << r.err;
  }
}

TEST(ExitStatus, BeforeAnInstallation) {
  CliUser user;
  RunCases(user, CliUser::Program(),
           {
               {"help", {"--help"}, "", kExitDone},
               {"version", {"--version"}, "", kExitDone},
               {"no command", {}, "", kExitUsage},
               {"unknown command", {"sned"}, "", kExitUsage},
               {"not installed", {"settings"}, "", kExitNothingDone},
               {"not installed, nothing to remove", {"uninstall"}, "", kExitNothingDone},
               {"install with a wrong option", {"install", "--folder", "x"}, "", kExitUsage},
           });
  CliResult version = user.Run(CliUser::Program(), {"--version"});
  EXPECT_EQ(0u, version.out.rfind("paxtrel 1.", 0)) << version.out;
}

TEST(ExitStatus, OfAnInstalledComputer) {
  CliUser user;
  const std::string program = user.Install();
  // The Transfer Drive A is an empty folder: no Transfer Disk # 1 in it.
  RunCases(user, program,
           {
               {"settings", {"settings"}, "", kExitDone},
               {"a setting changed", {"settings", "set", "sendHiddenFiles", "true"}, "", kExitDone},
               {"no such setting", {"settings", "set", "colour", "red"}, "", kExitUsage},
               {"a value out of range", {"settings", "set", "computerId", "33"}, "", kExitUsage},
               {"drives", {"drives"}, "", kExitDone},
               {"a wrong drive type", {"drives", "set", "Q", "X", "/q"}, "", kExitUsage},
               {"rules", {"rules", "test", "send", "C:\\Docs", "a.txt"}, "", kExitDone},
               {"rules without a folder", {"rules", "test", "send"}, "", kExitUsage},
               {"scan", {"scan"}, "", kExitDone},
               {"database", {"database"}, "", kExitDone},
               {"no disk, and the user exits", {"workgroup"}, "c\ny\n", kExitStopped},
               {"a wrong workgroup size", {"workgroup", "size", "40"}, "", kExitUsage},
               {"uninstall cancelled", {"uninstall"}, "c\n", kExitStopped},
           });
  // A Source Drive that is not there: the scan finishes without it.
  ASSERT_EQ(0, user.Run(program, {"drives", "set", "D", "F", user.Path("gone")}).exitCode);
  ASSERT_EQ(0, user.Run(program, {"settings", "set", "sourceDrives", "D"}).exitCode);
  RunCases(user, program,
           {{"the only Source Drive missing", {"scan"}, "", kExitNothingDone},
            {"one of two Source Drives missing",
             {"settings", "set", "sourceDrives", "CD"},
             "",
             kExitDone},
            {"a Source Drive missing", {"scan"}, "", kExitLeftOut}});
  // A drive map that cannot be read stops every command that needs it, as a failure.
  std::filesystem::remove(user.env.configHome + "/paxtrel/drives");
  std::filesystem::create_directories(user.env.configHome + "/paxtrel/drives");
  RunCases(user, program, {{"drive map unreadable", {"drives"}, "c\n", kExitFailed}});
}

}  // namespace
}  // namespace px
