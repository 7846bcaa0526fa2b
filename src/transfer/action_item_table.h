// The Action Items table: the lines of "PX_COPYLIST.dat" in memory while the user reviews them
// (the list window shows it, the Send writes it back). Rows are held compactly: the marks and
// the place of the row's text in one shared buffer, so a list of 300,000 files costs its text and
// 16 bytes a row, not fixed 255-character columns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lists/item_line.h"

namespace px {

struct ActionItemRow {
  uint64_t textOffset = 0;  // in ActionItemTable::text
  uint16_t textLength = 0;
  char rowSelected = ' ';  // "s" when the user selected the row
  char sendMark = ' ';     // "+" the item will be sent
  char kind = ' ';         // "d" folder, 187 created, 155 updated, 215 deletion
  int16_t textRight = 0;   // right end of the name as last drawn (list window)
};

struct ActionItemTable {
  bool loaded = false;
  // Row 0 is the column header; rows 1..N are the lines of the file in order.
  std::vector<ActionItemRow> rows;
  // The text of each row (lists/item_line.h): for a folder row its path (up to 255 bytes), for an
  // item row its file line (up to 285 bytes: the size, the time and the name).
  std::string text;

  std::string_view RowText(size_t r) const {
    return std::string_view(text).substr(rows[r].textOffset, rows[r].textLength);
  }
  // The fields as the list window shows them (blank-padded views, not trimmed).
  std::string_view Name(size_t r) const {
    std::string_view t = RowText(r);
    return rows[r].kind == kFolderKind ? t : FileLineName(t);
  }
  std::string_view SizeText(size_t r) const { return Field(r, 0, kFileLineSizeWidth); }
  std::string_view DateText(size_t r) const { return Field(r, kFileLineTimeColumn, 8); }
  std::string_view TimeText(size_t r) const { return Field(r, kFileLineTimeColumn + 9, 8); }
  size_t RowCount() const { return rows.empty() ? 0 : rows.size() - 1; }  // N

 private:
  std::string_view Field(size_t r, size_t at, size_t width) const {
    if (rows[r].kind == kFolderKind) return std::string_view();
    std::string_view t = RowText(r);
    return at < t.size() ? t.substr(at, width) : std::string_view();
  }
};

}  // namespace px
