// The line of a file list and the item line of the Action Items list ("PX_COPYLIST.dat") that
// carries it: the one place that cuts and builds their columns. The compare writes item lines,
// the review and the Send read them, and a control record is an item line with a trailer.
//
// File line, 0-based columns:
//   0-10 size right-aligned, 11 blank, 12-28 the time "mm-dd-yy hh:mm:ss" (month and hour
//   right-aligned, core/time_text.h), 29 blank, 30- the name
//   "        700  3-07-03  9:05:02 LETTER.DOC"
// Item line, 0-based columns:
//   0 "s" when the row was left selected in the review, else blank; 1 "+" to be sent, else
//   blank; 2 the kind: "d" folder, 187 created, 155 updated, 215 deletion; 3 blank; 4- the text:
//   the folder's full path for a folder line, a file line for the others (its name therefore
//   from column 34). A folder deletion's file line is 30 blanks and "<delete empty folder>".
//   " +\xBB        700  3-07-03  9:05:02 LETTER.DOC"
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/local_time.h"

namespace px {

constexpr size_t kFileLineSizeWidth = 11;
constexpr size_t kFileLineTimeColumn = 12;
constexpr size_t kFileLineNameColumn = 30;
constexpr int64_t kMaxListedSize = 99999999999;  // what the 11 size columns carry

constexpr size_t kItemSelectionColumn = 0;
constexpr size_t kItemSendMarkColumn = 1;
constexpr size_t kItemKindColumn = 2;
constexpr size_t kItemTextColumn = 4;
constexpr size_t kItemNameColumn = kItemTextColumn + kFileLineNameColumn;
// The size and the time of an item line: columns 4-33, the file line up to its name.
constexpr size_t kItemFactsLength = kFileLineNameColumn;
constexpr char kFolderKind = 'd';
constexpr char kSendMark = '+';
constexpr char kSelectedMark = 's';
// The name of a folder deletion's file line.
constexpr std::string_view kDeleteEmptyFolder = "<delete empty folder>";

// The name of a file line (from column 30), empty when the line is shorter.
std::string_view FileLineName(std::string_view fileLine);
// The size columns of a file line (not trimmed).
std::string_view FileLineSizeText(std::string_view fileLine);

// One item line, cut into its columns. The views point into the line given to ParseItemLine.
struct ItemLine {
  char selection = ' ';
  char sendMark = ' ';
  char kind = ' ';
  std::string_view text;  // from column 4, as written: a folder path or a file line

  bool IsFolder() const { return kind == kFolderKind; }
  // The name of the file line (empty for a folder line or a line too short for one).
  std::string_view Name() const { return IsFolder() ? std::string_view() : FileLineName(text); }
};

// Any line parses; a column the line does not reach is blank.
ItemLine ParseItemLine(std::string_view line);
// Appends the line of `item` (without line end), its text without trailing blanks.
void AppendItemLine(std::string& out, const ItemLine& item);

// Rewrites columns 3-32 of a created or updated item line with the size (right-aligned in
// columns 3-14) and the last-write time, as the copied bytes are. The line is padded to 33
// columns first when it is shorter.
void SetItemSizeAndTime(std::string& itemLine, int64_t size, const LocalTime& lastWrite);
// The size of an item line, strictly: blanks in columns 3 and 15, right-aligned digits between.
bool ParseItemSize(std::string_view itemLine, int64_t* size);
// The time of an item line, strictly: digits in their separators, a two-digit year (70-99 are
// 1970-1999, 00-69 2000-2069). False when it is not, or the line is too short.
bool ParseItemTime(std::string_view itemLine, LocalTime* time);

}  // namespace px
