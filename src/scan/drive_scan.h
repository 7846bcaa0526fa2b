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
};

constexpr size_t kMaxSourceDrives = 24;  // the letters the settings field holds

// The drives of a Source Drives field, upper-cased: at most 24, ending at the first blank or NUL,
// each once (a drive scanned twice in one Send would shift its generations twice, and its changes
// since the last Send would never be compared).
std::string SourceDriveLetters(std::string_view sourceDrives);

// `sourceDrives`: as for SourceDriveLetters. Shows status texts and counters.
ScanResult ScanSourceDrives(Context& ctx, std::string_view sourceDrives,
                            const std::string& programFolder, int64_t byteCap);

}  // namespace px
