// The drive scan: for every Source Drive, the folder list and the file list with its generations
// (formats in list_format.h), then a new database-set stamp.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/user_interface.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/system_info.h"
#include "settings/settings_record.h"

namespace px {

// What a scan takes from the computer besides the drives it lists.
struct ScanSetup {
  FileSystem& files;
  UserInterface& ui;
  const Settings& settings;  // sendHiddenFiles, transferDrive
  const Environment& env;
  const std::string& programFolder;  // this computer's, left out of the lists even in a dry run
  MemoryStatus (*queryMemory)() = ReadMemoryStatus;
  int databaseSet = 1;         // the chosen set: unreadable folders keep the state of its newer one
  bool* inProgress = nullptr;  // true while the scan runs: the main window may not close then
};

struct ScanResult {
  // Drives that were not ready (root missing, not mounted, unreadable): skipped, their lists and
  // generations left as they were, so that no file of theirs turns into a deletion.
  std::string skippedDrives;
  // Files and folders left out because their names begin with "." and the setting
  // sendHiddenFiles is off (a hidden folder counts once, whatever it holds).
  int64_t hiddenLeftOut = 0;
  // The user stopped the scan: no set was rotated, the lists are as they were.
  bool stopped = false;
  int64_t filesListed = 0;  // file lines of the new lists, for the compare's counter
};

// "3 hidden files or folders were left out (names beginning with "."; Preferences: send hidden
// files)", or "" for none.
std::string HiddenLeftOutText(int64_t count);

constexpr size_t kMaxSourceDrives = 24;  // the letters the settings field holds

// The drives of a Source Drives field, upper-cased: at most 24, ending at the first blank or NUL,
// each once (a drive scanned twice in one Send would shift its generations twice, and its changes
// since the last Send would never be compared).
std::string SourceDriveLetters(std::string_view sourceDrives);

// `sourceDrives`: as for SourceDriveLetters; the lists are written in `programFolder` (the
// program folder, or a scratch folder of a dry run). Shows status texts and counters. Hidden
// entries are listed when settings.sendHiddenFiles is set. Left out with everything in them,
// whatever the lists say: the Transfer Drive's folder (settings.transferDrive) when it lies
// inside a Source Drive, the program folder and this computer's drive letters and registry
// ($XDG_CONFIG_HOME/paxtrel).
ScanResult ScanSourceDrives(const ScanSetup& run, std::string_view sourceDrives,
                            const std::string& programFolder, int64_t byteCap);

}  // namespace px
