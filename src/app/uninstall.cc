/*
 * Removes an installation in a fixed order: find the program folder in the registry, close the
 * running windows, confirm with the user, delete the installed files, the shortcuts and the
 * registry entries, and last the folders when they are empty. RunUninstall drives these steps over
 * ctx. UninstallSteps lets a caller replace window closing and receive progress. Folders are tried
 * last because RemoveEmptyFolder only succeeds once everything in them is gone.
 */
#include "app/uninstall.h"

#include "app/install_plan.h"
#include "core/messages.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/registry.h"
#include "platform/window_message.h"
#include "settings/registry_settings.h"

namespace px {
namespace {

// A window is looked for by its class and its caption together.
struct WindowName {
  const char* windowClass;
  const char* caption;
};

// The windows of the system that may be running: the reminder, the main window and its title
// bar.
constexpr WindowName kRunningWindows[] = {
    {"PXLremind", "PXLremind"},
    {"PXL_MainWindow", kProgramName},
    {"TitleBarWindow", kProgramName},
};

constexpr char kCloseMessage[] = "close";
constexpr int kCloseWaitMilliseconds = 5000;
constexpr int kClosePollMilliseconds = 50;

// Folders the installation made for its own entries; each goes only when it is empty.
void RemoveEmptyFolder(FileSystem& files, const std::string& folder) {
  files.RemoveFolder(folder);  // fails, harmlessly, while anything is in it
}

}  // namespace

std::string UninstallDataMissingText() {
  return "Cannot find uninstall data. " + std::string(kProgramName) + " version " +
         ShortVersionText() + " may have already been removed from your computer.";
}

std::string UninstallConfirmationText(const std::string& programFolder) {
  const std::string name = kProgramName;
  return "This will remove " + name + " version " + ShortVersionText() +
         " from your computer.\r\rAny other versions of " + name +
         " you may have installed will not be affected.\r\rUser data files will not be removed. "
         "If you have removed ALL versions of " +
         name + " from your computer, you can delete the remaining files in folder " +
         std::string(TrimRight(programFolder));
}

void CloseRunningPrograms(UserInterface& ui) {
  bool sent = false;
  for (const WindowName& w : kRunningWindows)
    sent = SendWindowMessage(w.windowClass, w.caption, kCloseMessage) || sent;
  // There is nothing to wait for when no window took the message, or when there is no desktop to
  // sleep on.
  if (!sent || ui.desktop == nullptr) return;
  // At most 5000 / 50 = 100 looks; after that the uninstall goes on whether or not the windows are
  // gone.
  for (int waited = 0; waited < kCloseWaitMilliseconds; waited += kClosePollMilliseconds) {
    bool open = false;
    for (const WindowName& w : kRunningWindows)
      open = open || WindowIsOpen(w.windowClass, w.caption);
    if (!open) return;
    ui.desktop->Sleep(kClosePollMilliseconds);
  }
}

void DeleteInstalledFiles(FileSystem& files, const std::string& programFolder,
                          const std::function<void(int percent)>& showProgress) {
  std::vector<std::string> names = InstalledFileNames();
  // The terminal edition is part of every installation; it goes last.
  names.push_back(kTerminalProgramFileName);
  const std::string folder(TrimRight(programFolder));
  for (size_t done = 0; done < names.size(); ++done) {
    const std::string path = JoinPath(folder, TrimRight(names[done]));
    EntryInfo info;
    // An entry with any of these attributes is left, and so is a path whose Stat fails.
    constexpr uint16_t kKept = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrFolder;
    if (files.Stat(path, &info) == kIoOk && (info.attributes & kKept) == 0) files.Remove(path);
    // An integer percent after each file, counting skipped ones: with 4 names it reports 25, 50,
    // 75 and 100.
    if (showProgress) showProgress(int(100 * (done + 1) / names.size()));
  }
}

void DeleteShortcuts(FileSystem& files, const Environment& env) {
  files.Remove(DesktopShortcutPath(env));
  files.Remove(MenuShortcutPath(env));
  RemoveEmptyFolder(files, MenuFolder(env));
  RemoveEmptyFolder(files, env.dataHome + "/applications");
}

void RemoveRegistryEntries(Registry& registry, const std::string& programFolder) {
  registry.DeleteKey(ProgramKeyName());
  registry.DeleteKey(UninstallKeyName());
  std::string command;
  // Both sides are upper-cased, so the match ignores letter case.
  const std::string reminder = UpperAZ(ReminderFileName());
  if (registry.ReadString(kRunKey, kReminderRunValue, &command) == kIoOk &&
      UpperAZ(command).find(reminder) != std::string::npos) {
    registry.DeleteValue(kRunKey, kReminderRunValue);
  }
  // Reminders switched on point at this installation's main program; another version's stay.
  std::string mainProgram;
  if (registry.ReadString(kRemindersKey, kPxlPathValue, &mainProgram) == kIoOk &&
      mainProgram == JoinPath(TrimRight(programFolder), MainProgramFileName())) {
    registry.DeleteKey(kRemindersKey);
  }
  // Runs after all the deletions above, so it sees what they left.
  registry.RemoveWhenEmpty();
}

UninstallResult RunUninstall(Context& ctx, const UninstallSteps& steps) {
  ctx.installPathFound = ReadInstallPath(*ctx.registry, &ctx.programFolder);
  if (!ctx.installPathFound) {
    ShowMessage(ctx.ui, Owner::MainWindow, "", UninstallDataMissingText(), "X", "O", 1);
    return UninstallResult::NotInstalled;
  }
  // A caller's closeRunningPrograms replaces the default entirely.
  if (steps.closeRunningPrograms) {
    steps.closeRunningPrograms();
  } else {
    CloseRunningPrograms(ctx.ui);
  }
  // The programs are already closed when this is asked, so a cancelled uninstall still leaves them
  // closed.
  if (ShowMessage(ctx.ui, Owner::MainWindow, "", UninstallConfirmationText(ctx.programFolder), "!",
                  "OC", 1) != 1) {
    return UninstallResult::Cancelled;
  }
  FileSystem& files = *ctx.files;
  // The files go before the folders below are tried, since a folder with anything in it stays.
  DeleteInstalledFiles(files, ctx.programFolder, steps.showProgress);
  DeleteShortcuts(files, ctx.env);
  RemoveRegistryEntries(*ctx.registry, ctx.programFolder);
  // What the installation made and nothing else used: gone when empty.
  RemoveEmptyFolder(files, ctx.programFolder);
  RemoveEmptyFolder(files, ctx.env.configHome + "/autostart");
  RemoveEmptyFolder(files, ConfigFolder(ctx.env));
  ShowMessage(ctx.ui, Owner::MainWindow, "", "Program was successfully removed!", "i", "O", 1);
  return UninstallResult::Removed;
}

}  // namespace px
