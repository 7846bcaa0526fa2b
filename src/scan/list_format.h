// The per-drive lists in the program folder, named with the upper-case drive letter X:
//
// "DIRLIST." + X    the folder list, sorted: one full path per line ("C:", "C:\DATA", ...)
// "TEMPLIST." + X   the new file list while it is written
// "FILELIST." + X   the file list of the latest scan; "-1", "-2", "-3" the three before it
//
// Text, CR LF, trailing blanks removed. A file list holds, for each folder of the folder list in
// order, a header line and then one line per file of the folder:
//
//   header  col 1 ":", 2-8 file count right-aligned, 9 blank, 10- the folder's full path
//   file    col 1-11 size right-aligned, 12 blank, 13-14 month right-aligned, 15 "-",
//           16-17 day, 18 "-", 19-20 year % 100, 21 blank, 22-23 hour right-aligned, 24 ":",
//           25-26 minute, 27 ":", 28-29 second, 30 blank, 31- the name
//
//   "         700  3-07-03  9:05:02 LETTER.DOC"
//
// Order: file names by CompareNames, folder paths by ComparePaths (core/text.h).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace px {

constexpr int64_t kMaxListedSize = 99999999999;  // what the 11 size columns carry
constexpr size_t kFileLineNameColumn = 30;       // 0-based start of the name in a file line

// Appends a file line (without line end).
void AppendFileLine(std::string& out, int64_t size, const LocalTime& lastWrite,
                    std::string_view name);
// Appends a folder header line (without line end).
void AppendFolderHeader(std::string& out, int64_t fileCount, std::string_view folderPath);

// Parses a header line; false when the line is not one.
bool ParseFolderHeader(std::string_view line, int64_t* fileCount, std::string_view* folderPath);

std::string ListFileName(std::string_view kind, char drive);  // ("FILELIST.", 'C') -> "FILELIST.C"

}  // namespace px
