// The Action Items table: the lines of "PX_COPYLIST.dat" in memory while the user reviews them
// (the list window shows it, the Send writes it back). Rows are held compactly: the marks and
// the place of the row's text in one shared buffer, so a list of 300,000 files costs its text and
// 16 bytes a row, not fixed 255-character columns.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace px {

struct ActionItemRow {
  uint64_t textOffset = 0;  // in ActionItemTable::text
  uint16_t textLength = 0;
  char rowSelected = ' ';   // "s" when the user selected the row
  char sendMark = ' ';      // "+" the item will be sent
  char kind = ' ';          // "d" folder, 187 created, 155 updated, 215 deletion
  int16_t textRight = 0;    // right end of the name as last drawn (list window)
};

struct ActionItemTable {
  bool loaded = false;
  // Row 0 is the column header; rows 1..N are the lines of the file in order.
  std::vector<ActionItemRow> rows;
  // The text of each row: for a folder row its path (file columns 5-259), for an item row the
  // file columns 5-289 (size in 0-10, date in 12-19, time in 21-28, name from 30).
  std::string text;

  std::string_view RowText(size_t r) const {
    return std::string_view(text).substr(rows[r].textOffset, rows[r].textLength);
  }
  // The fields as the list window shows them (blank-padded views, not trimmed).
  std::string_view Name(size_t r) const {
    std::string_view t = RowText(r);
    return rows[r].kind == 'd' ? t : (t.size() > 30 ? t.substr(30) : std::string_view());
  }
  std::string_view SizeText(size_t r) const { return Field(r, 0, 11); }
  std::string_view DateText(size_t r) const { return Field(r, 12, 8); }
  std::string_view TimeText(size_t r) const { return Field(r, 21, 8); }
  size_t RowCount() const { return rows.empty() ? 0 : rows.size() - 1; }  // N

 private:
  std::string_view Field(size_t r, size_t at, size_t width) const {
    if (rows[r].kind == 'd') return std::string_view();
    std::string_view t = RowText(r);
    return at < t.size() ? t.substr(at, width) : std::string_view();
  }
};

}  // namespace px
