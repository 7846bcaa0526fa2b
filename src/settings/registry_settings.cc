/*
 * Builds the registry key names, value names and program file names from the version constants,
 * and handles the few registry reads and writes the programs share. ReadInstallPath recovers the
 * program folder that the file names are joined to, and ApplyReminderSetting stores the main
 * program's full path under the reminders key.
 */
#include "settings/registry_settings.h"

#include "core/messages.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "platform/registry.h"

namespace px {

// The first three characters of the version text: its trimmed length minus 3.
std::string ShortVersionText() {
  std::string_view text = TrimRight(kVersionText);
  // For "1.0.03" the trimmed length is 6, so the first 3 bytes give "1.0".
  return std::string(text.substr(0, text.size() - 3));
}

std::string VersionNumberText() {
  std::string digits;
  AppendZeroPadded(digits, kVersionNumber, 3);
  return digits;
}

std::string ProgramKeyName() { return "Software\\Morvane\\Veltrin" + VersionNumberText(); }

std::string UninstallKeyName() {
  return "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + std::string(kProgramName) +
         ShortVersionText();
}

std::string UninstallDisplayName() {
  return std::string(kProgramName) + " version " + ShortVersionText();
}

std::string MainProgramFileName() {
  return "PXL" + VersionNumberText() + std::string(kExecutableSuffix);
}

std::string UninstallerFileName() {
  return "uninst" + VersionNumberText() + std::string(kExecutableSuffix);
}

std::string ReminderFileName() { return "PXL_remind" + std::string(kExecutableSuffix); }

bool ReadInstallPath(Registry& registry, std::string* programFolder) {
  programFolder->clear();
  std::string data;
  if (registry.ReadString(ProgramKeyName(), kPathValue, &data) != kIoOk) return false;
  // The length is checked before the cut at the first NUL, so an over-long value is refused even
  // when it holds an early NUL.
  if (data.size() > kMaxInstallPath) return false;
  size_t nul = data.find('\0');
  if (nul != std::string::npos) data.resize(nul);
  // The folder is kept blank-padded, so trailing blanks are padding wherever it is used.
  data.resize(TrimRight(data).size());
  // Blank or relative values are refused, and the folder stays empty from the clear above.
  if (data.empty() || data[0] != '/') return false;
  *programFolder = data;
  return true;
}

void ApplyReminderSetting(Registry& registry, const std::string& programFolder, bool on) {
  if (!on) {
    registry.DeleteKey(kRemindersKey);
    return;
  }
  // When the key cannot be created nothing is written, and the write's own status is not checked.
  if (registry.CreateKey(kRemindersKey) != kIoOk) return;
  registry.WriteString(kRemindersKey, kPxlPathValue,
                       JoinPath(programFolder, MainProgramFileName()));
}

std::string RegistryMissingText() {
  std::string text = "The settings files pertaining to ";
  text += kProgramName;
  text += " are missing or corrupted.";
  text += " Please un-install then re-install ";
  text += kProgramName;
  text += ".";
  return text;
}

void ShowRegistryMissingMessage(UserInterface& ui) {
  ShowMessage(ui, Owner::MainWindow, "", RegistryMissingText(), "X", "O", 1);
}

}  // namespace px
