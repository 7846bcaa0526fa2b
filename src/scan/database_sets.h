// Database sets: "PX_DATABASE.dat" in the program folder holds three lines (CR LF), each a
// 19-character stamp of a scan, newest first; 19 blanks for a set that does not exist yet.
//   col 1-2 month right-aligned, "/", day 2 digits, "/", year 4 digits, blank,
//   12-13 hour on the 12-hour clock right-aligned, ":", minute 2 digits, blank, "A"/"P", "M"
//   (7 March 2003 21:05 -> " 3/07/2003  9:05 PM")
// Set n is generation "FILELIST." + X + "-" + n at the next Send's compare.
#pragma once
#include <array>
#include <string>

#include "platform/local_time.h"

namespace px {

struct Context;

constexpr size_t kStampLength = 19;

std::string FormatDatabaseStamp(const LocalTime& t);

// Pushes the current time in as line 1; the old line 3 is dropped.
void StampDatabaseSets(Context& ctx, const std::string& programFolder);

// What the "Select Database Set" dialog shows: the three labels, which can be chosen, and the
// current set. A missing file is created empty; unreadable lines count as blank.
struct DatabaseSetChoices {
  std::array<std::string, 3> labels;
  std::array<bool, 3> enabled{};
  int selected = 1;
};
DatabaseSetChoices ReadDatabaseSetChoices(Context& ctx);

// A click on choice n (1-3): sets ctx.currentDatabaseSet when the choice is enabled.
void ChooseDatabaseSet(Context& ctx, const DatabaseSetChoices& choices, int n);

}  // namespace px
