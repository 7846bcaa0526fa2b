/*
 * Builds what the installer and the uninstaller share: the installed file names, the registry
 * values that point into the program folder, the reminder's autostart value, and the shortcut
 * paths with their Desktop Entry text.
 */
#include "app/install_plan.h"

#include "app/context.h"
#include "core/user_interface.h"
#include "platform/desktop_entry.h"
#include "platform/registry.h"
#include "settings/registry_settings.h"

namespace px {

std::vector<std::string> InstalledFileNames() {
  return {MainProgramFileName(), UninstallerFileName(), "PXL010.hlp",
          "PXL010.cnt",          kProgramIconFileName,  ReminderFileName()};
}

std::vector<InstallRegistryValue> InstallRegistryValues(const std::string& programFolder) {
  // The program key's Path value records the folder itself, and the uninstall string names the
  // uninstaller inside that folder.
  return {
      {ProgramKeyName(), kPathValue, programFolder},
      {UninstallKeyName(), kDisplayNameValue, UninstallDisplayName()},
      {UninstallKeyName(), kUninstallStringValue, JoinPath(programFolder, UninstallerFileName())},
  };
}

InstallRegistryValue ReminderAutostartValue(const std::string& programFolder) {
  return {std::string(kRunKey), kReminderRunValue,
          QuoteExecArgument(JoinPath(programFolder, ReminderFileName()))};
}

std::string ShortcutFileName() {
  return std::string(kProgramName) + " " + ShortVersionText() + ".desktop";
}

std::string MenuFolder(const Environment& env) {
  return env.dataHome + "/applications/" + kProgramName;
}

std::string DesktopShortcutPath(const Environment& env) {
  return DesktopFolder(env) + "/" + ShortcutFileName();
}

std::string MenuShortcutPath(const Environment& env) {
  return MenuFolder(env) + "/" + ShortcutFileName();
}

std::string ShortcutText(const std::string& programFolder) {
  // Each value passes through EscapeDesktopString so that characters special in Desktop Entry
  // strings stay literal.
  std::string text = "[Desktop Entry]\nType=Application\nName=";
  text += EscapeDesktopString(std::string(kProgramName) + " " + ShortVersionText());
  text += "\nComment=Keep the files of your computers identical through Transfer Disks\nExec=";
  // The path is quoted as one Exec argument first and escaped after; in the other order the
  // escaping would not cover the quotes.
  text += EscapeDesktopString(QuoteExecArgument(JoinPath(programFolder, MainProgramFileName())));
  // An absolute path: the icon is the program's own, not one of the icon theme.
  text += "\nIcon=";
  text += EscapeDesktopString(JoinPath(programFolder, kProgramIconFileName));
  text += "\nTerminal=false\nCategories=Utility;\n";
  return text;
}

}  // namespace px
