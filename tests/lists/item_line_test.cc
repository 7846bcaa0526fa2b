#include "lists/item_line.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text.h"

namespace px {
namespace {

// Every kind of line the compare writes comes back field by field, and the line built again
// from its fields is the line, byte for byte.
TEST(ItemLineTest, LinesParseIntoTheirColumnsAndBackByteForByte) {
  struct Case {
    char selection, sendMark, kind;
    std::string text, name;
  };
  const Case cases[] = {
      {' ', '+', 'd', "C:\\LETTERS", ""},
      {'s', ' ', 'd', "C:", ""},
      {' ', '+', kCreatedMark, "        700  3-07-03  9:05:02 LETTER.DOC", "LETTER.DOC"},
      {'s', '+', kUpdatedMark, "       1234 12-31-99 23:59:59 a b.txt", "a b.txt"},
      {' ', ' ', kDeletedMark, std::string(30, ' ') + "<delete empty folder>",
       "<delete empty folder>"},
  };
  EXPECT_EQ(" +\xBB         700  3-07-03  9:05:02 LETTER.DOC",
            std::string(" +\xBB ") + cases[2].text);
  for (const Case& c : cases) {
    const std::string line = std::string{c.selection, c.sendMark, c.kind, ' '} + c.text;
    SCOPED_TRACE(line);
    const ItemLine item = ParseItemLine(line);
    EXPECT_EQ(c.selection, item.selection);
    EXPECT_EQ(c.sendMark, item.sendMark);
    EXPECT_EQ(c.kind, item.kind);
    EXPECT_EQ(c.text, item.text);
    EXPECT_EQ(c.name, item.Name());
    std::string built;
    AppendItemLine(built, item);
    EXPECT_EQ(line, built);
  }
}

TEST(ItemLineTest, ShortLinesReadAsBlankColumns) {
  for (std::string_view line : {"", " ", " +", " +\xBB", " +\xBB ", " +\xBB        700"}) {
    const ItemLine item = ParseItemLine(line);
    EXPECT_EQ(line.size() > 2 ? line[2] : ' ', item.kind);
    EXPECT_EQ("", item.Name()) << line;
  }
  // Trailing blanks of the text are not written back.
  std::string built;
  AppendItemLine(built, ParseItemLine(" +d C:\\A   "));
  EXPECT_EQ(" +d C:\\A", built);
}

// What the Send writes into a line is what a Receive reads out of it, the two-digit year
// included: 70-99 are 1970-1999, 00-69 2000-2069.
TEST(ItemLineTest, SizeAndTimeRoundTrip) {
  struct Case {
    int64_t size;
    LocalTime time;
    std::string facts;  // columns 3-32 as written
  };
  const Case cases[] = {
      {700, {2003, 3, 7, 9, 5, 2}, "         700  3-07-03  9:05:02"},
      {0, {1970, 1, 1, 0, 0, 0}, "           0  1-01-70  0:00:00"},
      {kMaxListedSize, {2069, 12, 31, 23, 59, 59}, " 99999999999 12-31-69 23:59:59"},
      {1, {1999, 10, 10, 10, 10, 10}, "           1 10-10-99 10:10:10"},
  };
  for (const Case& c : cases) {
    std::string line = std::string(" +") + kCreatedMark + " short";
    SetItemSizeAndTime(line, c.size, c.time);
    SCOPED_TRACE(line);
    EXPECT_EQ(c.facts, line.substr(3));
    line += " NAME";
    int64_t size = -1;
    LocalTime time;
    ASSERT_TRUE(ParseItemSize(line, &size));
    ASSERT_TRUE(ParseItemTime(line, &time));
    EXPECT_EQ(c.size, size);
    EXPECT_EQ(c.time.year, time.year);
    EXPECT_EQ(c.time.month, time.month);
    EXPECT_EQ(c.time.day, time.day);
    EXPECT_EQ(c.time.hour, time.hour);
    EXPECT_EQ(c.time.minute, time.minute);
    EXPECT_EQ(c.time.second, time.second);
    EXPECT_EQ("NAME", ParseItemLine(line).Name());
  }
  // The rest of a longer line stays as it was, column 33 (the blank before the name) too.
  std::string line = std::string(" +") + kUpdatedMark + " " + std::string(30, 'x') + "KEEP";
  SetItemSizeAndTime(line, 5, LocalTime{2001, 2, 3, 4, 5, 6});
  EXPECT_EQ(std::string(" +") + kUpdatedMark + "           5  2-03-01  4:05:06xKEEP", line);
}

TEST(ItemLineTest, DamagedSizesAndTimesAreRefused) {
  const std::string good = " +\xBB         700  3-07-03  9:05:02 A";
  int64_t size;
  LocalTime time;
  ASSERT_TRUE(ParseItemSize(good, &size));
  ASSERT_TRUE(ParseItemTime(good, &time));
  struct Case {
    size_t at;
    char c;
    bool sizeOk, timeOk;
  };
  const Case cases[] = {
      {3, 'x', false, true},   // the blank before the size
      {10, 'x', false, true},  // a letter in the size
      {14, ' ', false, true},  // a blank after the digits
      {15, '0', false, true},  // the blank after the size
      {18, '/', true, false},  // a separator
      {19, ' ', true, false},  // the day's first digit
      {26, 'x', true, false},  // the hour
      {32, ' ', true, false},  // the second's last digit
  };
  for (const Case& c : cases) {
    std::string line = good;
    line[c.at] = c.c;
    SCOPED_TRACE(line);
    EXPECT_EQ(c.sizeOk, ParseItemSize(line, &size));
    EXPECT_EQ(c.timeOk, ParseItemTime(line, &time));
  }
  EXPECT_FALSE(ParseItemSize(" +\xBB         700", &size));
  EXPECT_FALSE(ParseItemTime(good.substr(0, 32), &time));
}

}  // namespace
}  // namespace px
