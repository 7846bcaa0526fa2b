// The drive scan: for every Source Drive, the folder list and the file list with its generations
// (formats in list_format.h), then a new database-set stamp.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct Context;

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

// `sourceDrives`: as for SourceDriveLetters. Shows status texts and counters. Hidden entries are
// listed when ctx.settings.sendHiddenFiles is set. Left out with everything in them, whatever
// the lists say: the Transfer Drive's folder (ctx.settings.transferDrive) when it lies inside a
// Source Drive, the program folder and this computer's drive letters and registry
// ($XDG_CONFIG_HOME/paxtrel).
ScanResult ScanSourceDrives(Context& ctx, std::string_view sourceDrives,
                            const std::string& programFolder, int64_t byteCap);

}  // namespace px
