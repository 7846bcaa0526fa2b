// paxtrel: the terminal edition. The same engine, settings and files as the main program, with
// the terminal as its message box.
#include <cstdio>
#include <memory>
#include <string>

#include "app/computer.h"
#include "cli/commands.h"
#include "cli/terminal_desktop.h"
#include "core/messages.h"
#include "core/run_outcome.h"
#include "platform/system_info.h"

namespace px {
namespace {

#ifndef PAXTREL_VERSION
#define PAXTREL_VERSION "unknown"
#endif

constexpr char kUsage[] =
    "usage: paxtrel COMMAND [ARGUMENTS]\n"
    "       paxtrel --help | --version\n"
    "\n"
    "  install [--program-folder DIR]  install into DIR (default $XDG_DATA_HOME/paxtrel)\n"
    "  uninstall                       remove the installation (user data files stay)\n"
    "  start [/s | /r]                 start the desktop program, installing it for this user\n"
    "                                  first when needed (the menu entry of the package)\n"
    "  settings                        show this computer's settings\n"
    "  settings set NAME VALUE         change one setting\n"
    "  drives                          show the drive letters: letter, type, root\n"
    "  drives set LETTER TYPE ROOT     bind a letter; TYPE R, F, N, C or O; ROOT an absolute\n"
    "                                  folder or \"removable\"\n"
    "  drives unset LETTER             remove a letter\n"
    "  rules test send|receive FOLDER NAME\n"
    "                                  how the send or receive list treats a file\n"
    "  scan                            scan the Source Drives\n"
    "  database                        show the database sets\n"
    "  workgroup                       show the Work Group (after asking for Transfer Disk # 1)\n"
    "  workgroup size K                make the Work Group K computers (1 to 32)\n"
    "  workgroup join                  give this computer the first free ID\n"
    "  workgroup assign ID             make this computer number ID\n"
    "  workgroup delete ID             take computer number ID out of the Work Group\n"
    "  workgroup name TEXT             rename this computer in the Work Group\n"
    "  send [--database-set N]         send the changes of this computer to the Transfer Disks,\n"
    "                                  compared with database set N (default 1)\n"
    "  receive                         receive the other computers' changes from the\n"
    "                                  Transfer Disks\n"
    "  verify                          check the Transfer Disk set disk by disk without\n"
    "                                  receiving anything\n"
    "\n"
    "Exit status: 0 done, 1 failed, 2 wrong command line, 3 finished with files left out,\n"
    "4 stopped by the user, 5 nothing could be done (not installed, no Computer ID, no disk).\n"
    "See man paxtrel.\n";

using CommandFunction = int (*)(Context&, const Args&);

struct Command {
  const char* name;
  CommandFunction run;
};

constexpr Command kCommands[] = {
    {"settings", RunSettingsCommand}, {"drives", RunDrivesCommand},
    {"rules", RunRulesCommand},       {"scan", RunScanCommand},
    {"database", RunDatabaseCommand}, {"workgroup", RunWorkGroupCommand},
    {"send", RunSendCommand},         {"receive", RunReceiveCommand},
    {"verify", RunVerifyCommand},
};

// The path of this very executable, so that the installer copies what is running.
std::string SelfPath(const char* argv0) {
  std::string path = ExecutablePath();
  if (!path.empty()) return path;
  return argv0 ? std::string(argv0) : std::string();
}

// The exit status of a program ended from deep inside a command: EndProgram(0) follows the
// user's "exit Paxtrel? Yes" (or a Cancel that means exit), so the job was stopped, not done.
int ExitStatusOf(const ProgramExit& exit) { return exit.code == 0 ? kExitStopped : exit.code; }

int RunWithContext(CommandFunction run, const Args& args) {
  std::unique_ptr<TerminalDesktop> desktop = MakeStandardTerminalDesktop();
  Computer computer;
  try {
    // A drive map that cannot be read is a failure (the file layer is then never made); without
    // an installation there is no program folder to work in, so nothing can be done.
    if (!OpenComputer(desktop.get(), &computer))
      return computer.files ? kExitNothingDone : kExitFailed;
    return run(computer.ctx, args);
  } catch (const ProgramExit& exit) {
    return ExitStatusOf(exit);
  }
}

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  std::string name = argv[1];
  Args args(argv + 2, argv + argc);
  if (name == "help" || name == "--help" || name == "-h") {
    std::fputs(kUsage, stdout);
    return kExitDone;
  }
  if (name == "--version" || name == "-V") {
    std::printf("paxtrel %s\n", PAXTREL_VERSION);
    return kExitDone;
  }
  // The installer writes the registry, so it is the one command that runs without it.
  if (name == "install") return RunInstallCommand(args, SelfPath(argv[0]));
  if (name == "start") return RunStartCommand(args, SelfPath(argv[0]));
  if (name == "uninstall") return RunUninstallCommand(args);
  for (const Command& command : kCommands) {
    if (name == command.name) return RunWithContext(command.run, args);
  }
  std::fprintf(stderr, "paxtrel: unknown command \"%s\"\n\n%s", name.c_str(), kUsage);
  return kExitUsage;
}

}  // namespace
}  // namespace px

int main(int argc, char** argv) {
  try {
    return px::Main(argc, argv);
  } catch (const px::ProgramExit& exit) {
    std::fflush(stdout);
    return px::ExitStatusOf(exit);
  }
}
