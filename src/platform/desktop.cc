/*
 * Maps each button set to its answers, captions and picking letters, and converts between the
 * engine's text bytes and UTF-8. DisplayText and TypedTextToWindows1252 both walk their input with
 * Utf8Length, which accepts only well-formed sequences. DisplayText keeps such sequences and reads
 * any other byte through the Windows-1252 high table; TypedTextToWindows1252 decodes each sequence
 * and maps it back through the same table. The answer arrays are static, so the spans handed out
 * stay valid.
 */
#include "platform/desktop.h"

#include <cstdint>

namespace px {
namespace {

// Windows-1252 bytes 0x80-0x9F; the five it leaves undefined stand for the C1 controls, as
// Windows converts them.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Encodes at most three bytes; every code given here is a single byte or a uint16_t table entry,
// so none is above U+FFFF.
void AppendUtf8(std::string* out, uint32_t code) {
  if (code < 0x80) {
    *out += char(code);
  } else if (code < 0x800) {
    *out += char(0xC0 | (code >> 6));
    *out += char(0x80 | (code & 0x3F));
  } else {
    *out += char(0xE0 | (code >> 12));
    *out += char(0x80 | ((code >> 6) & 0x3F));
    *out += char(0x80 | (code & 0x3F));
  }
}

// Length of the well-formed UTF-8 sequence at `i` (no overlong forms, no surrogates, at most
// U+10FFFF), or 0 when there is none.
size_t Utf8Length(std::string_view s, size_t i) {
  // Expects i < s.size(); continuation checks the bound for the bytes after the lead, so a
  // sequence cut off at the end counts as none.
  const auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b = at(i);
  const auto continuation = [&](size_t k) { return k < s.size() && (at(k) & 0xC0) == 0x80; };
  if (b < 0x80) return 1;
  // Leads C0 and C1 are left out because every two-byte form they start is overlong.
  if (b >= 0xC2 && b <= 0xDF) return continuation(i + 1) ? 2 : 0;
  if (b >= 0xE0 && b <= 0xEF) {
    if (!continuation(i + 1) || !continuation(i + 2)) return 0;
    if (b == 0xE0 && at(i + 1) < 0xA0) return 0;   // overlong
    if (b == 0xED && at(i + 1) >= 0xA0) return 0;  // surrogate
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (!continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return 0;
    if (b == 0xF0 && at(i + 1) < 0x90) return 0;   // overlong
    if (b == 0xF4 && at(i + 1) >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

constexpr Answer kOk[] = {Answer::Ok};
constexpr Answer kOkCancel[] = {Answer::Ok, Answer::Cancel};
constexpr Answer kRetryCancel[] = {Answer::Retry, Answer::Cancel};
constexpr Answer kYesNo[] = {Answer::Yes, Answer::No};
constexpr Answer kYesNoCancel[] = {Answer::Yes, Answer::No, Answer::Cancel};
constexpr Answer kAbortRetryIgnore[] = {Answer::Abort, Answer::Retry, Answer::Ignore};
constexpr Answer kFour[] = {Answer::Yes, Answer::No, Answer::YesToAll, Answer::NoToAll};

}  // namespace

std::span<const Answer> ButtonAnswers(Buttons buttons) {
  switch (buttons) {
    case Buttons::Ok:
      return kOk;
    case Buttons::OkCancel:
      return kOkCancel;
    case Buttons::RetryCancel:
      return kRetryCancel;
    case Buttons::YesNo:
      return kYesNo;
    case Buttons::YesNoCancel:
      return kYesNoCancel;
    case Buttons::AbortRetryIgnore:
      return kAbortRetryIgnore;
  }
  // Reached only for a value outside the enumerators; the box then offers OK alone.
  return kOk;
}

std::span<const Answer> FourButtonAnswers() { return kFour; }

std::string_view ButtonCaption(Answer answer) {
  switch (answer) {
    case Answer::Ok:
      return "OK";
    case Answer::Cancel:
      return "Cancel";
    case Answer::Abort:
      return "Abort";
    case Answer::Retry:
      return "Retry";
    case Answer::Ignore:
      return "Ignore";
    case Answer::Yes:
      return "Yes";
    case Answer::No:
      return "No";
    case Answer::YesToAll:
      return "Yes to All";
    case Answer::NoToAll:
      return "No to All";
  }
  return "?";
}

char ButtonLetter(Answer answer) {
  switch (answer) {
    case Answer::YesToAll:
      return 'A';
    case Answer::NoToAll:
      return 'O';
    default:
      // For example, Retry gives 'R' and Cancel gives 'C'.
      return ButtonCaption(answer)[0];
  }
}

std::string DisplayText(std::string_view bytes) {
  std::string out;
  // Reserves a quarter more, since a byte read as Windows-1252 grows to two or three UTF-8 bytes.
  out.reserve(bytes.size() + bytes.size() / 4);
  for (size_t i = 0; i < bytes.size();) {
    const unsigned char b = static_cast<unsigned char>(bytes[i]);
    if (b == '\r') {
      out += '\n';
      i += (i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;  // CR LF is one break too
      continue;
    }
    size_t length = Utf8Length(bytes, i);
    if (length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
      continue;
    }
    // Only bytes of 0x80 and above get here, because Utf8Length takes every ASCII byte; 0x80-0x9F
    // go through the table, and 0xA0-0xFF are the same code point in both encodings.
    AppendUtf8(&out, b < 0xA0 ? kCp1252High[b - 0x80] : b);
    ++i;
  }
  return out;
}

bool TypedTextToWindows1252(std::string_view utf8, std::string* out, std::string* refused) {
  out->clear();
  refused->clear();
  for (size_t i = 0; i < utf8.size();) {
    const size_t length = Utf8Length(utf8, i);
    if (length == 0) return false;
    uint32_t code = static_cast<unsigned char>(utf8[i]);
    // Keeps the lead's payload bits: mask 0x1F for two bytes, 0x0F for three, 0x07 for four; C3 A9
    // gives 0x03, then (0x03 << 6) | 0x29 = 0xE9.
    if (length > 1) code &= 0x3F >> (length - 1);
    for (size_t k = 1; k < length; ++k) code = (code << 6) | (utf8[i + k] & 0x3F);
    const std::string_view character = utf8.substr(i, length);
    i += length;
    // `refused` stays empty here, which tells the caller that a control character, not a missing
    // mapping, stopped the conversion.
    if (code < 0x20 || (code >= 0x7F && code < 0xA0)) return false;  // controls, line ends
    if (code <= 0xFF) {
      *out += char(code);
      continue;
    }
    // A code above 0xFF can only match one of the table's entries; if none matches, byte stays -1
    // and the character is reported in `refused`.
    int byte = -1;
    for (int k = 0; k < 32; ++k) {
      if (kCp1252High[k] == code) byte = 0x80 + k;
    }
    if (byte < 0) {
      *refused = character;
      return false;
    }
    *out += char(byte);
  }
  return true;
}

}  // namespace px
