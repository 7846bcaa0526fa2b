/*
 * Byte-level helpers for trimming, padding, number fields, ordering and joining of names and
 * paths. Numbers are formatted by FormatDigits into the end of a small stack buffer and then
 * appended blank-padded or zero-padded. The parsers accept only blanks followed by digits.
 * CompareNames and ComparePaths share one loop that skips the common prefix and then compares
 * ranked bytes, padding the shorter text with blanks.
 */
#include "core/text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "platform/drives.h"

namespace px {

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

std::string PadRight(std::string_view s, size_t width) {
  // Cuts before padding: PadRight("abcdef", 4) gives "abcd", and PadRight("ab", 4) gives "ab  ".
  std::string out(s.substr(0, std::min(s.size(), width)));
  out.resize(width, ' ');
  return out;
}

std::string RightAligned(int64_t n, int width) {
  std::string out;
  AppendRightAligned(out, n, width);
  return out;
}

namespace {
// Digits of n (sign included) into the end of `buf`; returns the start.
char* FormatDigits(int64_t n, char* end) {
  char* p = end;
  // Negating in unsigned arithmetic lets INT64_MIN, whose magnitude does not fit int64_t, still
  // format.
  uint64_t v = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
  do {
    *--p = char('0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (n < 0) *--p = '-';
  return p;
}
}  // namespace

void AppendRightAligned(std::string& out, int64_t n, int width) {
  // 24 bytes hold the sign and up to 19 digits of any int64_t.
  char buf[24];
  char* start = FormatDigits(n, buf + sizeof buf);
  int len = int(buf + sizeof buf - start);
  // The sign counts toward the width. For example, 123456 at width 4 gives "****", and -12 at
  // width 2 gives "**".
  if (len > width) {
    out.append(size_t(width), '*');
    return;
  }
  out.append(size_t(width - len), ' ');
  out.append(start, size_t(len));
}

void AppendZeroPadded(std::string& out, int64_t n, int width) {
  char buf[24];
  char* start = FormatDigits(n, buf + sizeof buf);
  int len = int(buf + sizeof buf - start);
  if (n < 0) {  // the sign goes before the zeros: -05, not 0-5
    out += *start++;
    --len;
    --width;
  }
  // For example, -5 at width 3 gives "-05". A number wider than width is written in full, unlike
  // AppendRightAligned.
  if (len < width) out.append(size_t(width - len), '0');
  out.append(start, size_t(len));
}

namespace {
constexpr std::array<uint8_t, 256> MakeNameRank() {
  std::array<uint8_t, 256> r{};
  // Only a-z is upper-cased; every other byte, including 128-255, ranks as itself.
  for (int c = 0; c < 256; ++c) r[c] = uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c);
  return r;
}
constexpr auto kNameRank = MakeNameRank();

// Path order needs one rank more than a byte: the backslash sits between blank and "!".
inline int PathRank(unsigned char c) {
  // Doubling the name rank leaves an odd slot free: blank ranks 64, backslash 65, "!" 66 and "-"
  // 90. C:\A\X therefore sorts before C:\A-B.
  if (c == '\\') return 2 * ' ' + 1;
  return 2 * kNameRank[c];
}

// Neighbouring names and paths mostly share a long start; equal bytes rank equal, so the ranked
// comparison can begin after them.
size_t CommonPrefixLength(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size()), i = 0;
  // Compares 8 bytes at a time while whole words fit. The byte loop then finds the first
  // difference inside the word that differed, or finishes the tail.
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    memcpy(&x, a.data() + i, 8);
    memcpy(&y, b.data() + i, 8);
    if (x != y) break;
  }
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

template <typename Rank>
int CompareBlankPadded(std::string_view a, std::string_view b, Rank rank) {
  size_t n = std::max(a.size(), b.size());
  for (size_t i = CommonPrefixLength(a, b); i < n; ++i) {
    // Past the end of the shorter text a blank is ranked instead, so "AB" equals "AB  " and "A"
    // sorts before "A!".
    int ca = rank(i < a.size() ? static_cast<unsigned char>(a[i]) : ' ');
    int cb = rank(i < b.size() ? static_cast<unsigned char>(b[i]) : ' ');
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}
}  // namespace

int CompareNames(std::string_view a, std::string_view b) {
  return CompareBlankPadded(a, b, [](unsigned char c) { return int(kNameRank[c]); });
}

int ComparePaths(std::string_view a, std::string_view b) {
  return CompareBlankPadded(a, b, PathRank);
}

std::string JoinPath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // A folder already ending in the separator gets no second one. An empty folder still gets a
  // leading separator before the name.
  char sep = IsDrivePath(folder) ? '\\' : '/';
  if (out.empty() || out.back() != sep) out += sep;
  out += name;
  return out;
}

bool ParseRightAligned(std::string_view field, int64_t* value) {
  size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  if (i == field.size()) return false;
  int64_t n = 0;
  for (; i < field.size(); ++i) {
    // The bound is checked before multiplying so that n * 10 + 9 cannot exceed INT64_MAX. A blank
    // after the digits fails, so "12 " is false.
    if (field[i] < '0' || field[i] > '9' || n > (INT64_MAX - 9) / 10) return false;
    n = n * 10 + (field[i] - '0');
  }
  *value = n;
  return true;
}

bool ParseDigits(std::string_view field, int64_t* value) {
  // A leading blank is refused here, so ParseRightAligned finds no blanks to skip and checks only
  // digits.
  if (field.empty() || field[0] == ' ') return false;
  return ParseRightAligned(field, value);
}

}  // namespace px
