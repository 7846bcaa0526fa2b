// The compare engine: scans the Source Drives afresh, walks each drive's new file list against
// the chosen database set and writes every difference into "PX_COPYLIST.dat":
//
// Text, CR LF, trailing blanks removed. Each line: col 1 blank, col 2 "+" selected or blank,
// col 3 kind, col 4 blank, then
//   kind "d"                      the folder's full path (a folder line)
//   kind 187 created, 155 updated, 215 deletion
//                                 a trimmed file line of the file-list format; a folder deletion
//                                 has 30 blanks and "<delete empty folder>"
// Drives in Source Drive order, folders in path order, items in name order; a folder line comes
// before the first item of a folder.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct Context;

constexpr std::string_view kDeleteEmptyFolder = "<delete empty folder>";

// Writes "PX_COPYLIST.dat" and sets ctx.actionItemLineCount.
void CompareWithDatabase(Context& ctx, std::string_view sourceDrives,
                         const std::string& programFolder, int64_t byteCap,
                         bool allowFileDeletion, bool allowFolderDeletion);

}  // namespace px
