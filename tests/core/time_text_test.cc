#include "core/time_text.h"

#include <gtest/gtest.h>

#include <string>

namespace px {
namespace {

// Each format for a time with one-digit fields and for one with two-digit fields: the blank and
// the zero paddings are what other computers and older files expect.
TEST(TimeTextTest, EveryFormatByteForByte) {
  using Append = void (*)(std::string&, const LocalTime&);
  struct Case {
    const char* what;
    Append append;
    std::string early, late;
  };
  const LocalTime early{2003, 3, 7, 9, 5, 2};
  const LocalTime late{1999, 12, 31, 23, 59, 58};
  const Case cases[] = {
      {"list", AppendListTime, " 3-07-03  9:05:02", "12-31-99 23:59:58"},
      {"message", AppendMessageTime, " 3-07-2003  9:05:02", "12-31-1999 23:59:58"},
      {"database", AppendDatabaseStamp, " 3/07/2003 09:05:02", "12/31/1999 23:59:58"},
      {"second first", AppendSecondFirstStamp, "02050907032003", "58592331121999"},
      {"year first", AppendYearFirstStamp, "20030307090502", "19991231235958"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text = "x";
    c.append(text, early);
    EXPECT_EQ("x" + c.early, text);
    text.clear();
    c.append(text, late);
    EXPECT_EQ(c.late, text);
  }
  char fixed[kListTimeLength + 1] = {};
  PutListTime(fixed, late);
  EXPECT_EQ("12-31-99 23:59:58", std::string(fixed));
}

}  // namespace
}  // namespace px
