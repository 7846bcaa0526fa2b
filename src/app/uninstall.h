// Removing an installation: the work of the desktop uninstaller (uninst010) and of the terminal
// edition's `paxtrel uninstall`, as plain steps over the platform. What an installation consists
// of comes from app/install_plan.h, so exactly what the installer made is removed. User data
// (settings, lists, databases, the drive map) is never touched.
#pragma once
#include <functional>
#include <string>

#include "app/context.h"

namespace px {

enum class UninstallResult { NotInstalled, Cancelled, Removed };

struct UninstallSteps {
  // Asks the running programs of the system to close; CloseRunningPrograms by default.
  std::function<void()> closeRunningPrograms;
  // After each installed file: the percentage of the file table done (the last one gives 100).
  std::function<void(int percent)> showProgress;
};

// The whole uninstallation, talking to the user through ctx.ui: finds the program folder in the
// registry ("Cannot find uninstall data. ..." and NotInstalled when it is gone), closes the
// running programs, asks for confirmation (anything but OK: Cancelled, nothing deleted), deletes
// the installed files, the shortcuts and the registry entries, and reports success.
// ctx.env, ctx.files (host paths) and ctx.registry must be set.
UninstallResult RunUninstall(Context& ctx, const UninstallSteps& steps);

// The steps, each on its own.
std::string UninstallDataMissingText();
std::string UninstallConfirmationText(const std::string& programFolder);

// Sends "close" to the reminder, the main window and the title-bar window, and waits (a few
// seconds at most) until they have gone, so that nothing of theirs runs on while their files go.
// The desktop of `ui` waits between looks (without one, nothing is awaited).
void CloseRunningPrograms(UserInterface& ui);

// Deletes the installed files in the order of the file table; a file that is read-only, hidden,
// not a regular file or missing stays. Failures are ignored.
void DeleteInstalledFiles(FileSystem& files, const std::string& programFolder,
                          const std::function<void(int percent)>& showProgress);

// Deletes the desktop shortcut and the menu entry, then the menu folder when it is empty.
void DeleteShortcuts(FileSystem& files, const Environment& env);

// Deletes the program key and the uninstall entry; the Run value only when its command names the
// reminder (in any letter case); the reminders key only when it names this installation's main
// program. A registry left without keys goes too.
void RemoveRegistryEntries(Registry& registry, const std::string& programFolder);

}  // namespace px
