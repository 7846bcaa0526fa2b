#include "scan/list_format.h"

#include "core/text.h"

namespace px {

void AppendFileLine(std::string& out, int64_t size, const LocalTime& t, std::string_view name) {
  AppendRightAligned(out, size, 11);
  out += ' ';
  AppendRightAligned(out, t.month, 2);
  out += '-';
  AppendZeroPadded(out, t.day, 2);
  out += '-';
  AppendZeroPadded(out, t.year % 100, 2);
  out += ' ';
  AppendRightAligned(out, t.hour, 2);
  out += ':';
  AppendZeroPadded(out, t.minute, 2);
  out += ':';
  AppendZeroPadded(out, t.second, 2);
  out += ' ';
  out.append(name);
}

void AppendFolderHeader(std::string& out, int64_t fileCount, std::string_view folderPath) {
  out += ':';
  AppendRightAligned(out, fileCount, 7);
  out += ' ';
  out.append(folderPath);
}

bool ParseFolderHeader(std::string_view line, int64_t* fileCount, std::string_view* folderPath) {
  if (line.size() < 10 || line[0] != ':' || line[8] != ' ') return false;
  int64_t n = 0;
  bool digits = false;
  for (size_t i = 1; i < 8; ++i) {
    char c = line[i];
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    digits = true;
  }
  if (!digits) return false;
  *fileCount = n;
  *folderPath = line.substr(9);
  return true;
}

std::string ListFileName(std::string_view kind, char drive) {
  std::string name(kind);
  name += UpperAZ(drive);
  return name;
}

}  // namespace px
