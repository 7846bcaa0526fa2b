// paxtrel install [--program-folder DIR]: a per-user installation. Copies the programs and help
// files that stand beside the running program into the program folder and writes the program
// key ("Path") and the uninstall entry, so that every other command finds its folder; with the
// desktop program the shortcuts, with the reminder its autostart entry.
//
// paxtrel start [ARGUMENTS]: what the menu entry of the system-wide package runs. It makes or
// refreshes this user's installation from the packaged programs (without shortcuts: the package
// has its menu entry) whenever the copies differ from them, then starts the desktop program
// PXL010 of the user's program folder with the arguments. So each user keeps a program folder of
// his own, with his data, as the programs expect, and a package upgrade reaches every user at
// the next start.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "app/context.h"
#include "app/install_plan.h"
#include "cli/commands.h"
#include "core/run_outcome.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/host_files.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "settings/registry_settings.h"

namespace px {
namespace {

namespace fs = std::filesystem;

constexpr char kUsage[] = "usage: paxtrel install [--program-folder DIR]\n";
int Fail(const std::string& what) {
  std::fprintf(stderr, "paxtrel install: %s\n", what.c_str());
  return kExitFailed;
}

// Copies through the atomic write (a temporary file, synced, renamed), so that a program that is
// running from the program folder can be replaced, and a failed copy or a crash leaves the old
// file in place. The copy takes the source's permission bits (a new file would have none to
// run with).
bool CopyInto(const fs::path& from, const fs::path& to, std::string* error) {
  std::error_code ec;
  if (fs::exists(to, ec) && fs::equivalent(from, to, ec)) return true;
  std::string bytes;
  IoStatus status = ReadHostFile(from.string(), &bytes);
  if (status == kIoOk) status = WriteHostFileAtomically(to.string(), bytes);
  if (status == kIoOk) fs::permissions(to, fs::status(from, ec).permissions(), ec);
  if (status != kIoOk || ec) {
    *error = "cannot copy " + from.string() + " to " + to.string() + ": " +
             (ec ? ec.message() : "error " + std::to_string(status));
    return false;
  }
  return true;
}

// The folder as the registry keeps it: absolute, normalized, without a trailing separator.
std::string ProgramFolderText(const std::string& given) {
  std::error_code ec;
  fs::path folder = fs::absolute(given, ec);
  if (ec) return "";
  std::string text = folder.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

int WriteRegistry(const Environment& env, const std::string& folder) {
  std::unique_ptr<Registry> registry = MakeFileRegistry(env);
  for (const InstallRegistryValue& e : InstallRegistryValues(folder)) {
    IoStatus status = registry->WriteString(e.key, e.value, e.data);
    if (status != kIoOk) {
      return Fail("cannot write the registry in " + ConfigFolder(env) + " (error " +
                  std::to_string(status) + ")");
    }
  }
  return 0;
}

// The menu entry and, when the user has a desktop folder, the desktop shortcut.
int WriteShortcuts(const Environment& env, const std::string& folder) {
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(DriveMap{}, env);
  std::error_code ec;
  fs::create_directories(MenuFolder(env), ec);
  std::vector<std::string> paths = {MenuShortcutPath(env)};
  if (fs::is_directory(DesktopFolder(env), ec)) paths.push_back(DesktopShortcutPath(env));
  for (const std::string& path : paths) {
    IoStatus status = files->WriteFileAtomically(path, ShortcutText(folder));
    if (status != kIoOk)
      return Fail("cannot write " + path + " (error " + std::to_string(status) + ")");
    // Desktops launch a shortcut on the desktop only when it is executable.
    if (path == DesktopShortcutPath(env)) {
      fs::permissions(path, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                      fs::perm_options::add, ec);
    }
    std::printf("made %s\n", path.c_str());
  }
  return 0;
}

// The whole content of a file; "" when it cannot be read.
std::string ReadWholeFile(const fs::path& path) {
  std::string text;
  return ReadHostFile(path.string(), &text) == kIoOk ? text : std::string();
}

// True when every program file beside `self` has an equal copy in `folder`.
bool InstalledCopiesAreCurrent(const fs::path& self, const std::string& folder) {
  std::vector<std::string> names = {kTerminalProgramFileName};
  for (const std::string& name : InstalledFileNames()) names.push_back(name);
  std::error_code ec;
  for (const std::string& name : names) {
    const fs::path source = self.parent_path() / name;
    if (name != kTerminalProgramFileName && !fs::is_regular_file(source, ec)) continue;
    const std::string copy = ReadWholeFile(fs::path(folder) / name);
    if (copy.empty() || copy != ReadWholeFile(name == kTerminalProgramFileName ? self : source))
      return false;
  }
  return true;
}

// Copies the programs beside `selfPath` into `given`, writes the registry and, with
// `shortcuts`, the menu entry and the desktop shortcut.
int InstallInto(const Environment& env, const std::string& given, const std::string& selfPath,
                bool shortcuts) {
  std::string folder = ProgramFolderText(given);
  if (folder.empty()) return Fail("cannot make \"" + given + "\" an absolute folder");
  // The program reads "Path" as a blank-padded field, so a trailing blank would be lost.
  if (folder.back() == ' ') return Fail("the program folder's name cannot end with a blank");
  if (folder.size() > kMaxInstallPath) {
    return Fail("the program folder's path is longer than " + std::to_string(kMaxInstallPath) +
                " bytes");
  }

  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder, ec))
    return Fail("cannot make the program folder " + folder + ": " + ec.message());

  std::string error;
  fs::path self = selfPath;
  if (!CopyInto(self, fs::path(folder) / kTerminalProgramFileName, &error)) return Fail(error);
  std::printf("copied %s\n", kTerminalProgramFileName);
  for (const std::string& name : InstalledFileNames()) {
    fs::path source = self.parent_path() / name;
    if (!fs::is_regular_file(source, ec)) continue;
    if (!CopyInto(source, fs::path(folder) / name, &error)) return Fail(error);
    std::printf("copied %s\n", name.c_str());
  }

  if (int failed = WriteRegistry(env, folder)) return failed;
  if (fs::is_regular_file(fs::path(folder) / ReminderFileName(), ec)) {
    const InstallRegistryValue run = ReminderAutostartValue(folder);
    if (MakeFileRegistry(env)->WriteString(run.key, run.value, run.data) != kIoOk)
      return Fail("cannot write the autostart entry of the reminder");
  }
  if (shortcuts && fs::is_regular_file(fs::path(folder) / MainProgramFileName(), ec)) {
    if (int failed = WriteShortcuts(env, folder)) return failed;
  }
  std::printf("Paxtrel is installed in %s\nRun it as %s/%s\n", folder.c_str(), folder.c_str(),
              kTerminalProgramFileName);
  return kExitDone;
}

}  // namespace

int RunInstallCommand(const Args& args, const std::string& selfPath) {
  Environment env = ReadEnvironment();
  // The registry and the default program folder live under HOME.
  if (env.home.empty()) return Fail("HOME is not set");
  std::string given;
  if (args.size() == 2 && args[0] == "--program-folder") {
    given = args[1];
  } else if (args.empty()) {
    given = env.dataHome + "/paxtrel";
  } else {
    std::fputs(kUsage, stderr);
    return kExitUsage;
  }
  return InstallInto(env, given, selfPath, true);
}

int RunStartCommand(const Args& args, const std::string& selfPath) {
  Environment env = ReadEnvironment();
  if (env.home.empty()) return Fail("HOME is not set");
  Context ctx;
  ctx.env = env;
  std::unique_ptr<Registry> registry = MakeFileRegistry(env);
  ctx.registry = registry.get();
  std::string folder =
      ReadInstallPath(*ctx.registry, &ctx.programFolder) ? ctx.programFolder : std::string();
  if (folder.empty() || !InstalledCopiesAreCurrent(selfPath, folder)) {
    if (folder.empty()) folder = env.dataHome + "/paxtrel";
    // The package has its own menu entry: a second one in the user's menu would only repeat it.
    if (int failed = InstallInto(env, folder, selfPath, false)) return failed;
  }
  const std::string program = folder + "/" + MainProgramFileName();
  if (!StartProgram(program, args)) return Fail("cannot start " + program);
  return kExitDone;
}

}  // namespace px
