#include "scan/list_format.h"

#include <cstring>

#include "core/text.h"

namespace px {

namespace {

// Two columns of a value 0-99: zero-padded, or blank-padded when `blank` is set.
void PutTwo(char* at, int value, bool blank) {
  value = value < 0 ? 0 : value % 100;
  at[0] = (blank && value < 10) ? ' ' : char('0' + value / 10);
  at[1] = char('0' + value % 10);
}

}  // namespace

// Written column by column into a fixed prefix: this runs once for every file of a scan.
void AppendFileLine(std::string& out, int64_t size, const LocalTime& t, std::string_view name) {
  char prefix[kFileLineNameColumn];
  memset(prefix, ' ', sizeof prefix);
  if (size >= 0 && size <= kMaxListedSize) {
    char* p = prefix + 11;
    uint64_t v = uint64_t(size);
    do {
      *--p = char('0' + v % 10);
      v /= 10;
    } while (v != 0);
  } else {
    memset(prefix, '*', 11);
  }
  PutTwo(prefix + 12, t.month, true);
  prefix[14] = '-';
  PutTwo(prefix + 15, t.day, false);
  prefix[17] = '-';
  PutTwo(prefix + 18, t.year % 100, false);
  PutTwo(prefix + 21, t.hour, true);
  prefix[23] = ':';
  PutTwo(prefix + 24, t.minute, false);
  prefix[26] = ':';
  PutTwo(prefix + 27, t.second, false);
  out.append(prefix, sizeof prefix);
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
