// The registry entries through which the main program, the uninstaller, the reminder and the
// installer meet (see platform/registry.h for the store):
//
//   program key    "Software\Morvane\Veltrin010"        "Path"      the program folder
//   reminders key  "Software\Morvane\Reminders"         "PXLPath"   program folder + "/PXL010"
//   uninstall      "Software\Microsoft\Windows\CurrentVersion\Uninstall\Paxtrel1.0"
//                    "DisplayName"      "Paxtrel version 1.0"
//                    "UninstallString"  program folder + "/uninst010"
//   Run key        "Morvane_Reminders"                              the reminder's command
//
// "010" is the version number 10 in three digits; "1.0" the version text "1.0.03" without its
// last three characters. The reminders key exists exactly while reminders are on. Program file
// names carry the platform's executable suffix, which is empty here.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace px {

class Registry;
struct UserInterface;

constexpr int kVersionNumber = 10;
constexpr std::string_view kVersionText = "1.0.03";
constexpr std::string_view kExecutableSuffix = "";

constexpr std::string_view kPathValue = "Path";
constexpr std::string_view kRemindersKey = "Software\\Morvane\\Reminders";
constexpr std::string_view kPxlPathValue = "PXLPath";
constexpr std::string_view kDisplayNameValue = "DisplayName";
constexpr std::string_view kUninstallStringValue = "UninstallString";
constexpr std::string_view kReminderRunValue = "Morvane_Reminders";

// The longest "Path" value that is read (a 256-byte buffer with its terminating NUL).
constexpr size_t kMaxInstallPath = 255;

std::string VersionNumberText();     // "010"
std::string ShortVersionText();      // "1.0": the version text without its last three characters
std::string ProgramKeyName();        // "Software\Morvane\Veltrin010"
std::string UninstallKeyName();      // "...\Uninstall\Paxtrel1.0"
std::string UninstallDisplayName();  // "Paxtrel version 1.0"

// Executable names in the program folder: "PXL010", "uninst010", "PXL_remind".
std::string MainProgramFileName();
std::string UninstallerFileName();
std::string ReminderFileName();

// Reads "Path" of the program key into *programFolder (cut at its first NUL, trailing blanks
// removed). False, with an empty program folder, when the key or
// the value is missing, the value is longer than kMaxInstallPath bytes, or it is not an absolute
// host path (a relative or empty folder would put the program's files wherever the program was
// started).
bool ReadInstallPath(Registry& registry, std::string* programFolder);

// On: creates the reminders key with "PXLPath" = the main program's full path. Off: deletes the
// key. Failures are not reported (the registry then keeps its previous state).
void ApplyReminderSetting(Registry& registry, const std::string& programFolder, bool on);

// "The settings files pertaining to Paxtrel are missing or corrupted. Please un-install then
// re-install Paxtrel."
std::string RegistryMissingText();
// Shows that text in a box with the plain program name as title, the stop icon and OK.
void ShowRegistryMissingMessage(UserInterface& ui);

}  // namespace px
