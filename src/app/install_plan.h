// What an installation consists of: the files copied into the program folder and the registry
// values written. The installer makes exactly this and the uninstaller removes exactly this, so
// both read it from here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.h"

namespace px {

// The terminal edition: the one program every installation has.
constexpr char kTerminalProgramFileName[] = "paxtrel";

// The program's icon (icon 100) in the program folder, named by the shortcuts' Icon= line.
constexpr char kProgramIconFileName[] = "paxtrel.png";

// The files of the program folder besides the terminal edition, in the order the uninstaller
// deletes them; each is copied when the build made it.
std::vector<std::string> InstalledFileNames();

struct InstallRegistryValue {
  std::string key;
  std::string_view value;
  std::string data;
};

// The registry values an installation into `programFolder` writes.
std::vector<InstallRegistryValue> InstallRegistryValues(const std::string& programFolder);

// The Run value that starts the reminder at log-on (an autostart entry, see platform/
// registry.h); written when the reminder is installed. Its command is the reminder's path alone:
// at log-on it asks whether to receive files.
InstallRegistryValue ReminderAutostartValue(const std::string& programFolder);

// The shortcuts to the main program: Desktop Entry files "Paxtrel 1.0.desktop" in the desktop
// folder and in the menu folder, in the order the uninstaller deletes them. The desktop one is
// made only when the desktop folder exists (a home without one has no desktop to show it).
std::string ShortcutFileName();                  // "Paxtrel 1.0.desktop"
std::string MenuFolder(const Environment& env);  // $XDG_DATA_HOME/applications/Paxtrel
std::string DesktopShortcutPath(const Environment& env);
std::string MenuShortcutPath(const Environment& env);
// The Desktop Entry of both shortcuts for an installation into `programFolder`.
std::string ShortcutText(const std::string& programFolder);

}  // namespace px
