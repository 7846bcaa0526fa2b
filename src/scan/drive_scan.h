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

// `sourceDrives`: up to 24 letters, the first blank ends them. Shows status texts and counters.
ScanResult ScanSourceDrives(Context& ctx, std::string_view sourceDrives,
                            const std::string& programFolder, int64_t byteCap);

}  // namespace px
