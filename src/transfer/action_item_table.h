// The Action Items table: the lines of "PX_COPYLIST.dat" while the user reviews them (the list
// window shows them, the Send writes them back). A row holds its marks, its size and where its
// text stands in the file, 24 bytes; the texts stay in the file, held open, and are read when
// they are asked for, a block at a time. Held in memory they would cost a hundred bytes a file,
// a hundred MB for the first Send of a million files.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "lists/item_line.h"
#include "platform/files.h"

namespace px {

struct ActionItemRow {
  uint64_t textOffset = 0;  // where the row's text starts in the file
  int64_t size = 0;         // an item's size from its file line; 0 for a folder
  uint16_t textLength = 0;
  char rowSelected = ' ';  // "s" when the user selected the row
  char sendMark = ' ';     // "+" the item will be sent
  char kind = ' ';         // "d" folder, 187 created, 155 updated, 215 deletion
  int16_t textRight = 0;   // right end of the name as last drawn (list window)
};

struct ActionItemTable {
  bool loaded = false;
  // Row 0 is the column header; rows 1..N are the lines of the file, in its order until the
  // list window sorts the items of each folder.
  std::vector<ActionItemRow> rows;
  // The file the rows were read from, held open while the table is loaded.
  std::unique_ptr<File> file;
  // The part of the file read last, from `blockStart` on; reading a row keeps it.
  mutable std::string block;
  mutable uint64_t blockStart = 0;

  // The text of row r (lists/item_line.h): for a folder row its path (up to 255 bytes), for an
  // item row its file line (up to 285 bytes: the size, the time and the name). Read into `text`.
  IoStatus ReadRowText(size_t r, std::string* text) const;
  // ReadRowText for showing: the view is `buffer`, empty where the file cannot be read.
  std::string_view RowText(size_t r, std::string& buffer) const;
  // `length` bytes of the file from `start` on (fewer where it ends first): the texts of rows
  // that stand together in it, read at once.
  IoStatus ReadFileSpan(uint64_t start, size_t length, std::string* bytes) const;
  size_t RowCount() const { return rows.empty() ? 0 : rows.size() - 1; }  // N
};

// The fields of a row's text as the list window shows them (blank-padded views into `text`, not
// trimmed): the name (a folder row's path), and an item row's size, date and time.
inline std::string_view RowName(const ActionItemRow& row, std::string_view text) {
  return row.kind == kFolderKind ? text : FileLineName(text);
}
inline std::string_view RowField(const ActionItemRow& row, std::string_view text, size_t at,
                                 size_t width) {
  if (row.kind == kFolderKind || at >= text.size()) return std::string_view();
  return text.substr(at, width);
}
inline std::string_view RowSizeText(const ActionItemRow& row, std::string_view text) {
  return RowField(row, text, 0, kFileLineSizeWidth);
}
inline std::string_view RowDateText(const ActionItemRow& row, std::string_view text) {
  return RowField(row, text, kFileLineTimeColumn, 8);
}
inline std::string_view RowTimeText(const ActionItemRow& row, std::string_view text) {
  return RowField(row, text, kFileLineTimeColumn + 9, 8);
}

}  // namespace px
