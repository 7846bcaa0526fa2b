#include "receive/record_checks.h"

namespace px {
namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) < 32 || c == 127; }

bool IsSafeComponent(std::string_view c) {
  if (c.empty() || c.size() > 255 || c == "." || c == "..") return false;
  for (char ch : c) {
    if (ch == '\\' || ch == '/' || IsControl(ch)) return false;
  }
  return true;
}

}  // namespace

bool IsDataFileName(std::string_view name) {
  if (name.size() != 7) return false;
  for (char c : name) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool IsSafeFolderPath(std::string_view path) {
  if (path.size() < 2 || path[1] != ':') return false;
  char letter = path[0];
  if (!((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'))) return false;
  std::string_view rest = path.substr(2);
  if (rest.empty() || rest == "\\") return true;
  if (rest[0] != '\\') return false;
  rest.remove_prefix(1);
  if (rest.back() == '\\') rest.remove_suffix(1);
  while (true) {
    size_t sep = rest.find('\\');
    if (!IsSafeComponent(rest.substr(0, sep))) return false;
    if (sep == std::string_view::npos) return true;
    rest.remove_prefix(sep + 1);
  }
}

bool IsSafeFileName(std::string_view name) { return IsSafeComponent(name); }

}  // namespace px
