/*
 * Cuts Action Items lines into their columns, builds them back, and reads and rewrites the size
 * and time they carry. ParseItemLine and AppendItemLine round-trip a line, except that column 3 is
 * always written blank and the text loses its trailing blanks. SetItemSizeAndTime writes the
 * layout that ParseItemSize and ParseItemTime check, so a stamped line parses again.
 */
#include "lists/item_line.h"

#include "core/text.h"
#include "core/time_text.h"

namespace px {
namespace {

// 0-based columns of the size and time within an item line.
constexpr size_t kSizeColumn = kItemTextColumn;
constexpr size_t kTimeColumn = kItemTextColumn + kFileLineTimeColumn;
// With kTimeColumn at 16, the month is in columns 16-17, day 19-20, year 22-23, hour 25-26, minute
// 28-29 and second 31-32; each separator sits at its field's start plus 2.
constexpr size_t kMonth = kTimeColumn, kDay = kTimeColumn + 3, kYear = kTimeColumn + 6;
constexpr size_t kHour = kTimeColumn + 9, kMinute = kTimeColumn + 12, kSecond = kTimeColumn + 15;
constexpr size_t kFactsEnd = kItemTextColumn + kItemFactsLength - 1;  // column 33, the blank

// Columns past the end read as blank, which is why a short or empty line still parses.
char Column(std::string_view line, size_t at) { return at < line.size() ? line[at] : ' '; }

}  // namespace

std::string_view FileLineName(std::string_view fileLine) {
  return fileLine.size() > kFileLineNameColumn ? fileLine.substr(kFileLineNameColumn)
                                               : std::string_view();
}

std::string_view FileLineSizeText(std::string_view fileLine) {
  return fileLine.substr(0, kFileLineSizeWidth);
}

ItemLine ParseItemLine(std::string_view line) {
  ItemLine item;
  item.selection = Column(line, kItemSelectionColumn);
  item.sendMark = Column(line, kItemSendMarkColumn);
  item.kind = Column(line, kItemKindColumn);
  if (line.size() > kItemTextColumn) item.text = line.substr(kItemTextColumn);
  return item;
}

void AppendItemLine(std::string& out, const ItemLine& item) {
  out += item.selection;
  out += item.sendMark;
  out += item.kind;
  out += ' ';
  out += TrimRight(item.text);
}

void SetItemSizeAndTime(std::string& itemLine, int64_t size, const LocalTime& t) {
  // Padding to 33 characters keeps the 30-character replace of columns 3-32 inside the string.
  if (itemLine.size() < kFactsEnd) itemLine.resize(kFactsEnd, ' ');
  // From the blank before the text up to the blank before the name, which stays.
  std::string facts;
  facts.reserve(kItemFactsLength);
  // A width of 12 covers the 11 size columns and the blank before them, so a size of 700 puts nine
  // blanks and "700" in columns 3-14.
  AppendRightAligned(facts, size, int(kFileLineSizeWidth + 1));
  facts += ' ';
  AppendListTime(facts, t);
  itemLine.replace(kSizeColumn - 1, facts.size(), facts);
}

bool ParseItemSize(std::string_view line, int64_t* size) {
  return line.size() > kTimeColumn && line[kSizeColumn - 1] == ' ' &&
         line[kTimeColumn - 1] == ' ' &&
         ParseRightAligned(line.substr(kSizeColumn, kFileLineSizeWidth), size);
}

bool ParseItemTime(std::string_view line, LocalTime* t) {
  if (line.size() < kFactsEnd || line[kMonth + 2] != '-' || line[kDay + 2] != '-' ||
      line[kYear + 2] != ' ' || line[kHour + 2] != ':' || line[kMinute + 2] != ':')
    return false;
  int64_t month, day, year, hour, minute, second;
  if (!ParseRightAligned(line.substr(kMonth, 2), &month) ||
      !ParseDigits(line.substr(kDay, 2), &day) || !ParseDigits(line.substr(kYear, 2), &year) ||
      !ParseRightAligned(line.substr(kHour, 2), &hour) ||
      !ParseDigits(line.substr(kMinute, 2), &minute) ||
      !ParseDigits(line.substr(kSecond, 2), &second))
    return false;
  // For example, "03" becomes 2003 and "85" becomes 1985.
  t->year = int16_t(year >= 70 ? 1900 + year : 2000 + year);
  t->month = int8_t(month);
  t->day = int8_t(day);
  t->hour = int8_t(hour);
  t->minute = int8_t(minute);
  t->second = int8_t(second);
  return true;
}

}  // namespace px
