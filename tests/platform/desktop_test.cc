/*
 * Checks the desktop text helpers: bytes to show keep valid UTF-8 and read every other byte as
 * Windows-1252, and typed UTF-8 turns back into Windows-1252 bytes or is refused. A further test
 * walks every button set and checks that its answers can be told apart by letter and by caption.
 */
#include "platform/desktop.h"

#include <gtest/gtest.h>

#include <set>
#include <span>
#include <string_view>
#include <vector>

namespace px {
namespace {

TEST(DesktopTest, DisplayTextKeepsUtf8AndReadsOtherBytesAsWindows1252) {
  struct Case {
    std::string bytes;
    std::string shown;
  };
  const Case cases[] = {
      {"plain ASCII", "plain ASCII"},
      {"Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x98\x80",
       "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x82\xac \xf0\x9f\x98\x80"},
      // The system's own special bytes: » › × ¤
      {"\xbb\x9b \xd7 \xa4", "\xc2\xbb\xe2\x80\xba \xc3\x97 \xc2\xa4"},
      {"\x80 \x81 \x9f", "\xe2\x82\xac \xc2\x81 \xc5\xb8"},
      // Overlong, surrogate and cut-off sequences are not UTF-8.
      {"\xc0\x80", "\xc3\x80\xe2\x82\xac"},
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xe2\x82\xac"},
      {"x\xe2\x82", "x\xc3\xa2\xe2\x80\x9a"},
      {"one\rtwo\r\nthree\n", "one\ntwo\nthree\n"},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  // Each byte of an invalid sequence is mapped alone, so a two-byte overlong form shows as two
  // characters. A lone CR and a CR LF pair both become one LF, and NUL is kept.
  for (const Case& c : cases) EXPECT_EQ(DisplayText(c.bytes), c.shown) << c.bytes;
}

// A question is answered by letter or caption, so within one question neither may repeat.
TEST(DesktopTest, ButtonsOfOneQuestionHaveDistinctLettersAndCaptions) {
  // The four-button set is checked alongside every set listed in kEveryButtons.
  std::vector<std::span<const Answer>> questions{FourButtonAnswers()};
  for (Buttons buttons : kEveryButtons) questions.push_back(ButtonAnswers(buttons));
  for (std::span<const Answer> answers : questions) {
    std::set<char> letters;
    std::set<std::string_view> captions;
    for (Answer answer : answers) {
      letters.insert(ButtonLetter(answer));
      captions.insert(ButtonCaption(answer));
    }
    // The sizes match only when no letter or caption repeats, since a std::set drops duplicates.
    EXPECT_EQ(letters.size(), answers.size()) << ButtonCaption(answers[0]);
    EXPECT_EQ(captions.size(), answers.size()) << ButtonCaption(answers[0]);
  }
}

TEST(DesktopTest, TypedTextToWindows1252TakesTheCodePageAndRefusesTheRest) {
  struct Case {
    std::string typed;
    bool ok;
    std::string bytes;    // when ok
    std::string refused;  // when not
  };
  const Case cases[] = {
      {"LAPTOP 2", true, "LAPTOP 2", ""},
      {"B\xc3\xbcro \xe2\x82\xac\xe2\x80\xa6\xc5\xb8", true, "B\xfcro \x80\x85\x9f", ""},
      {"Line\nend", false, "", ""},
      {"Line\rend", false, "", ""},
      {"Tab\t", false, "", ""},
      {"C1 \xc2\x81", false, "", ""},
      {"Greek \xce\xa9", false, "", "\xce\xa9"},
      {"Smile \xf0\x9f\x98\x80", false, "", "\xf0\x9f\x98\x80"},
      {"broken \xc3", false, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::string out;
    std::string refused;
    // Only a character outside Windows-1252 lands in refused. Control characters, C1 codes and a
    // cut-off sequence fail with refused left empty.
    EXPECT_EQ(c.ok, TypedTextToWindows1252(c.typed, &out, &refused));
    if (c.ok) {
      EXPECT_EQ(c.bytes, out);
    }
    EXPECT_EQ(c.refused, refused);
  }
}

}  // namespace
}  // namespace px
