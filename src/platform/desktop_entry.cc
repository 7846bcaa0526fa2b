/*
 * Escapes text for a desktop-entry string value and back, and quotes one argument for an Exec
 * line. UnescapeDesktopString undoes EscapeDesktopString exactly, since every backslash the
 * escaper writes starts a pair the unescaper knows.
 */
#include "platform/desktop_entry.h"

namespace px {

std::string EscapeDesktopString(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    switch (text[i]) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      case ' ':
        out += i == 0 ? "\\s" : " ";  // a leading blank would be taken as layout
        break;
      default:
        out += text[i];
    }
  }
  return out;
}

std::string UnescapeDesktopString(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has nothing to escape and is kept as it stands.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 's':
        out += ' ';
        break;
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case '\\':
        out += '\\';
        break;
      default:  // not an escape: kept as written
        out += '\\';
        out += text[i];
    }
  }
  return out;
}

std::string QuoteExecArgument(std::string_view argument) {
  std::string out = "\"";
  for (char c : argument) {
    // Inside the double quotes these four need a backslash; for example, a$b becomes "a\$b",
    // quotes included.
    if (c == '"' || c == '`' || c == '$' || c == '\\') out += '\\';
    if (c == '%') out += '%';  // a lone "%" would start a field code
    out += c;
  }
  out += '"';
  return out;
}

}  // namespace px
