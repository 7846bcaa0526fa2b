#include "core/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace px {
namespace {

TEST(TextTest, TrimAndPadTouchBlanksOnly) {
  EXPECT_EQ("  a b", TrimRight("  a b  "));
  EXPECT_EQ("a b  ", TrimLeft("  a b  "));
  EXPECT_EQ("a\t", TrimRight("a\t "));  // a tab is no blank
  EXPECT_EQ("", TrimRight("   "));
  EXPECT_EQ("", TrimLeft(""));
  EXPECT_EQ("ab   ", PadRight("ab", 5));
  EXPECT_EQ("abc", PadRight("abcdef", 3));
  EXPECT_EQ("", PadRight("abc", 0));
}

TEST(TextTest, NumbersInColumns) {
  struct Case {
    int64_t n;
    int width;
    const char* right;
    const char* zero;
  };
  const Case cases[] = {
      {0, 3, "  0", "000"},
      {7, 2, " 7", "07"},
      {42, 2, "42", "42"},
      {123, 2, "**", "123"},  // does not fit: asterisks, or all digits when zero-padded
      {-5, 3, " -5", "-05"},
      {-5, 1, "*", "-5"},
      {99999999999, 11, "99999999999", "99999999999"},
      {std::numeric_limits<int64_t>::min(), 20, "-9223372036854775808", "-9223372036854775808"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(c.right, RightAligned(c.n, c.width));
    std::string out = "x";
    AppendRightAligned(out, c.n, c.width);
    EXPECT_EQ(std::string("x") + c.right, out);
    out = "x";
    AppendZeroPadded(out, c.n, c.width);
    EXPECT_EQ(std::string("x") + c.zero, out);
  }
}

TEST(TextTest, NamesCompareUpperCasedWithBlankPadding) {
  struct Case {
    const char* a;
    const char* b;
    int order;
  };
  const Case cases[] = {
      {"abc", "ABC", 0},
      {"A", "A  ", 0},    // trailing blanks are padding
      {"A", "AB", -1},    // a text sorts before the longer texts that begin with it
      {"A", "A!", -1},    // "!" ranks above the blank
      {"A_", "Ab", 1},    // upper-cased: "_" (95) ranks above "B" (66), though below "b"
      {"Z", "\xc4", -1},  // bytes above 127 rank above every letter and fold to nothing
      {"\xe4", "\xc4", 1},
      // A difference behind a long common start, in both cases of a letter.
      {"0123456789abcdefghA", "0123456789ABCDEFGHb", -1},
      {"0123456789abcdefgh", "0123456789ABCDEFGH", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(c.order, CompareNames(c.a, c.b));
    EXPECT_EQ(-c.order, CompareNames(c.b, c.a));
  }
}

TEST(TextTest, PathsSortWithTheBackslashBelowEveryOtherCharacter) {
  const std::vector<std::string> sorted = {
      "C:", "C:\\A", "C:\\A B", "C:\\a\\X", "C:\\A\\Y", "C:\\A-B", "C:\\AB", "C:\\B",
  };
  std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
  std::swap(shuffled[1], shuffled[5]);
  std::sort(shuffled.begin(), shuffled.end(),
            [](const std::string& a, const std::string& b) { return ComparePaths(a, b) < 0; });
  EXPECT_EQ(sorted, shuffled);
  EXPECT_EQ(0, ComparePaths("C:\\DOCS\\x", "c:\\docs\\X"));
  EXPECT_EQ(-1, CompareNames("A!B", "A\\B"));  // names know no backslash rank
  EXPECT_EQ(1, ComparePaths("A!B", "A\\B"));
}

}  // namespace
}  // namespace px
