/*
 * Reads, writes and prunes a disk's check file. Its "F" lines record each data file's number,
 * size, 128-bit XXH3 checksum, time, permission bits and record time; its "D" lines name folders.
 * ReadDiskChecks keeps only a packed number-and-offset word per file line. FindFileCheck reads and
 * parses that entry's line again on demand, through a 64 KiB window and a one-entry cache in
 * DiskChecks. PruneCheckFile rewrites the file with only the entries a control file's records
 * still need. DataHasher and HashFile compute the checksums the lines carry.
 */
#include "disks/check_file.h"

#include <xxhash.h>

#include <algorithm>
#include <charconv>

#include "core/text.h"
#include "core/time_text.h"
#include "disks/disk_files.h"

namespace px {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex64(std::string& out, uint64_t value) {
  // Writes sixteen lower-case hex digits, most significant first, keeping leading zeros.
  for (int shift = 60; shift >= 0; shift -= 4) out += kHexDigits[(value >> shift) & 15];
}

// Splits off the next field (up to one blank); false when none is left.
bool NextField(std::string_view& rest, std::string_view* field) {
  // Each field ends at the next single blank. Two blanks in a row give an empty field, which
  // returns false.
  if (rest.empty()) return false;
  const size_t blank = rest.find(' ');
  *field = rest.substr(0, blank);
  rest = blank == std::string_view::npos ? std::string_view() : rest.substr(blank + 1);
  return !field->empty();
}

template <typename T>
bool ParseNumber(std::string_view text, T* value, int base = 10) {
  if (text.empty()) return false;
  // The whole text must be consumed, so "12x" fails. from_chars reports values out of T's range as
  // an error.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value, base);
  return error == std::errc() && end == text.data() + text.size();
}

bool AllDigits(std::string_view text, size_t count) {
  return text.size() == count &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool ParseHex64(std::string_view text, uint64_t* value) {
  if (text.size() != 16) return false;
  *value = 0;
  // Lower case only, as written; a Receive reads two of these for every file it brings in.
  for (char c : text) {
    uint64_t digit;
    if (c >= '0' && c <= '9') {
      digit = uint64_t(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = uint64_t(c - 'a' + 10);
    } else {
      return false;
    }
    *value = *value << 4 | digit;
  }
  return true;
}

bool ParseStamp(std::string_view text, LocalTime* t) {
  if (!AllDigits(text, 14)) return false;
  // The year comes from the first four digits, then two digits each for month, day, hour, minute
  // and second: "20030307090502" is 7 March 2003, 9:05:02.
  auto two = [&](size_t at) { return int8_t((text[at] - '0') * 10 + (text[at + 1] - '0')); };
  int year = 0;
  ParseNumber(text.substr(0, 4), &year);
  *t = LocalTime{int16_t(year), two(4), two(6), two(8), two(10), two(12)};
  return t->month >= 1 && t->month <= 12 && t->day >= 1 && t->day <= 31 && t->hour <= 23 &&
         t->minute <= 59 && t->second <= 59;
}

// The fields must come in this order: seven-digit data number, size, 32 hex digits of checksum
// (high half first), seconds.nanoseconds with nine fraction digits, four octal digits of mode, and
// the 14-digit stamp. Returns the first failing field's description, or null when all parse and
// nothing follows.
const char* ParseFileFields(std::string_view rest, FileCheck* check) {
  std::string_view field;
  if (!NextField(rest, &field) || !AllDigits(field, 7) || !ParseNumber(field, &check->dataNumber)) {
    return "no data number";
  }
  if (!NextField(rest, &field) || !ParseNumber(field, &check->size) || check->size < 0) {
    return "no size";
  }
  if (!NextField(rest, &field) || field.size() != 32 ||
      !ParseHex64(field.substr(0, 16), &check->checksum.high) ||
      !ParseHex64(field.substr(16), &check->checksum.low)) {
    return "no checksum";
  }
  if (!NextField(rest, &field)) return "no time";
  const size_t dot = field.find('.');
  // The seconds may be negative or of any length, but the fraction must have exactly nine digits.
  if (dot == std::string_view::npos || !AllDigits(field.substr(dot + 1), 9) ||
      !ParseNumber(field.substr(0, dot), &check->seconds) ||
      !ParseNumber(field.substr(dot + 1), &check->nanoseconds)) {
    return "no time";
  }
  // The mode is four octal digits as AppendFileCheckLine writes them, such as 0644, and no more
  // than 0777.
  if (!NextField(rest, &field) || !AllDigits(field, 4) || !ParseNumber(field, &check->mode, 8) ||
      check->mode > 0777) {
    return "no permission bits";
  }
  if (!NextField(rest, &field) || !ParseStamp(field, &check->stamp)) return "no record time";
  if (!rest.empty()) return "more fields than an entry has";
  return nullptr;
}

bool SameStamp(const LocalTime& stamp, const LocalTime& recordTime) {
  // The record holds the year in two digits only.
  return stamp.year % 100 == recordTime.year % 100 && stamp.month == recordTime.month &&
         stamp.day == recordTime.day && stamp.hour == recordTime.hour &&
         stamp.minute == recordTime.minute && stamp.second == recordTime.second;
}

}  // namespace

std::string CheckFilePath(char drive) {
  std::string name(kDataFolderName);
  name += '\\';
  name += kCheckFileName;
  return DiskPath(drive, name);
}

void AppendFileCheckLine(std::string& out, const FileCheck& c) {
  out += "F ";
  AppendZeroPadded(out, c.dataNumber, 7);
  out += ' ';
  out += std::to_string(c.size);
  out += ' ';
  AppendHex64(out, c.checksum.high);
  AppendHex64(out, c.checksum.low);
  out += ' ';
  out += std::to_string(c.seconds);
  out += '.';
  AppendZeroPadded(out, c.nanoseconds, 9);
  out += ' ';
  // Writes four octal digits from bit 9 down, so a mode of 0644 writes "0644".
  for (int shift = 9; shift >= 0; shift -= 3) out += char('0' + ((c.mode >> shift) & 7));
  out += ' ';
  AppendYearFirstStamp(out, c.stamp);
}

void AppendFolderCheckLine(std::string& out, std::string_view folderPath) {
  out += "D ";
  out += TrimRight(folderPath);
}

char ParseCheckLine(std::string_view line, FileCheck* file, std::string_view* folder,
                    const char** damage) {
  *damage = nullptr;
  // A line over kMaxRecordLength is damaged whatever it holds.
  if (line.size() > kMaxRecordLength) {
    *damage = "a line too long";
  } else if (line.size() > 2 && line.substr(0, 2) == "F ") {
    *file = FileCheck();
    // *file is reset first so a line that fails keeps no fields of an earlier line.
    if ((*damage = ParseFileFields(line.substr(2), file)) == nullptr) return 'F';
  } else if (line.size() > 2 && line.substr(0, 2) == "D ") {
    *folder = line.substr(2);
    // Only the colon and backslash after the first byte are checked, so the path must start like
    // "C:\".
    if (folder->size() >= 3 && (*folder)[1] == ':' && (*folder)[2] == '\\') return 'D';
    *damage = "a folder path without its drive";
  } else {
    *damage = "a line of no known kind";
  }
  return 0;
}

void DiskChecks::Clear() {
  present = false;
  fileLines.clear();
  folders.clear();
  damagedLines = 0;
  firstDamage = nullptr;
  fs = nullptr;
  path.clear();
  window.clear();
  windowStart = 0;
  foundOffset = -1;
}

namespace {

// Each file line is packed as its data number in the upper 24 bits and its byte offset in the
// lower 40. Sorting the words then orders them by number, then offset. Seven-digit numbers fit,
// since 9999999 is below 2^24.
constexpr int kOffsetBits = 40;
constexpr uint64_t kOffsetMask = (uint64_t(1) << kOffsetBits) - 1;
constexpr size_t kWindowSize = 1 << 16;
constexpr int32_t kMaxDataNumber = 9999999;  // seven digits

// Keeps the latest line of each data number: sorted, a number's lines follow each other with
// the latest (furthest into the file) last.
void KeepLatestLines(std::vector<uint64_t>& lines) {
  // For example, number 5 at offsets 100 and 900 sorts into two neighbouring words, and only the
  // 900 word is kept.
  std::sort(lines.begin(), lines.end());
  size_t kept = 0;
  for (size_t i = 0; i < lines.size(); ++i) {
    const bool laterFollows =
        i + 1 < lines.size() && (lines[i + 1] >> kOffsetBits) == (lines[i] >> kOffsetBits);
    if (!laterFollows) lines[kept++] = lines[i];
  }
  lines.resize(kept);
  lines.shrink_to_fit();
}

// The line starting at `offset`, from the window or read into it.
bool LineAt(const DiskChecks& checks, int64_t offset, std::string_view* line) {
  // A line counts as held only when its LF is in the window too. A line cut off at the window's
  // end forces a fresh read starting at that line.
  auto fromWindow = [&] {
    if (offset < checks.windowStart) return false;
    const size_t begin = size_t(offset - checks.windowStart);
    if (begin >= checks.window.size()) return false;
    size_t end = checks.window.find('\n', begin);
    if (end == std::string::npos) return false;
    if (end > begin && checks.window[end - 1] == '\r') --end;
    *line = TrimRight(std::string_view(checks.window).substr(begin, end - begin));
    return true;
  };
  if (fromWindow()) return true;
  // A miss refills the window from the offset with up to 64 KiB, opening and closing the file each
  // time.
  checks.window.clear();
  checks.windowStart = offset;
  std::unique_ptr<File> file;
  if (!checks.fs || checks.fs->OpenRegular(checks.path, OpenMode::Read, &file) != kIoOk) {
    return false;
  }
  checks.window.resize(kWindowSize);
  size_t got = 0;
  IoStatus s = file->Seek(offset);
  while (s == kIoOk && got < kWindowSize) {
    size_t part = 0;
    s = file->Read(checks.window.data() + got, kWindowSize - got, &part);
    if (part == 0) break;
    got += part;
  }
  file->Close();
  // A failed read leaves an empty window, so the second lookup misses.
  checks.window.resize(s == kIoOk ? got : 0);
  // At the end of the file, its last line may lack its line end.
  if (s == kIoOk && got < kWindowSize) checks.window += '\n';
  return fromWindow();
}

}  // namespace

IoStatus ReadDiskChecks(FileSystem& fs, char drive, DiskChecks* checks) {
  checks->Clear();
  const std::string path = CheckFilePath(drive);
  EntryInfo info;
  IoStatus s = fs.Stat(path, &info);
  // A disk without a check file is no error: the checks stay cleared with present false.
  if (s == kIoNotFound) return kIoOk;
  if (s != kIoOk) return s;
  ControlFileReader reader;
  if ((s = reader.Open(fs, path)) != kIoOk) return s;
  checks->present = true;
  checks->fs = &fs;
  checks->path = path;
  for (;;) {
    std::string_view line;
    if ((s = reader.Next(&line)) != kIoOk) break;
    line = TrimRight(line);
    if (line.empty()) continue;
    FileCheck file;
    std::string_view folder;
    const char* damage = nullptr;
    switch (ParseCheckLine(line, &file, &folder, &damage)) {
      case 'F':
        // Lines with a negative number, or an offset beyond 40 bits, are left out of the index.
        if (file.dataNumber >= 0 && uint64_t(reader.LineOffset()) <= kOffsetMask) {
          checks->fileLines.push_back(uint64_t(file.dataNumber) << kOffsetBits |
                                      uint64_t(reader.LineOffset()));
        }
        break;
      case 'D':
        checks->folders.emplace(folder);
        break;
      default:
        // Damaged lines are counted, and only the first one's reason is kept.
        if (checks->damagedLines++ == 0) checks->firstDamage = damage;
    }
  }
  reader.Close();
  KeepLatestLines(checks->fileLines);
  // Reading stops at the first status other than Ok, and only the end of the file counts as
  // success.
  return s == kIoEndOfFile ? kIoOk : s;
}

const FileCheck* FindFileCheck(const DiskChecks& checks, const ControlRecord& record) {
  if (record.dataNumber < 0 || record.dataNumber > kMaxDataNumber) return nullptr;
  const uint64_t number = uint64_t(record.dataNumber);
  auto at =
      std::lower_bound(checks.fileLines.begin(), checks.fileLines.end(), number << kOffsetBits);
  if (at == checks.fileLines.end() || (*at >> kOffsetBits) != number) return nullptr;
  const int64_t offset = int64_t(*at & kOffsetMask);
  // The last parsed entry is cached by offset, so asking twice for one record reads and parses its
  // line once.
  if (checks.foundOffset != offset) {
    checks.foundOffset = -1;
    std::string_view line, folder;
    const char* damage = nullptr;
    if (!LineAt(checks, offset, &line) ||
        ParseCheckLine(line, &checks.found, &folder, &damage) != 'F' ||
        checks.found.dataNumber != record.dataNumber) {
      return nullptr;
    }
    checks.foundOffset = offset;
  }
  const FileCheck& c = checks.found;
  // The entry applies only when its size and record time agree with the record; otherwise this
  // returns null.
  if (c.size != record.size || !SameStamp(c.stamp, record.time)) return nullptr;
  return &c;
}

bool ListsNewFolder(const DiskChecks& checks, std::string_view folderPath) {
  // The path is trimmed to match the trimmed form AppendFolderCheckLine writes.
  return !checks.folders.empty() && checks.folders.count(std::string(TrimRight(folderPath))) > 0;
}

namespace {

// The data numbers (sorted) and folder paths that the records of a control file still need.
bool NeededByRecords(FileSystem& fs, const std::string& controlPath, std::vector<int32_t>* data,
                     std::vector<std::string>* folders) {
  ControlFileReader reader;
  if (reader.Open(fs, controlPath) != kIoOk) return false;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    ControlRecord r;
    // Any read or parse failure returns false, and PruneCheckFile then leaves the check file as it
    // is.
    if (s != kIoOk || ParseControlRecord(TrimRight(line), &r) != nullptr) return false;
    // A record whose recipients are all blanks needs nothing and is skipped.
    if (r.recipients.find_first_not_of(' ') == std::string_view::npos) continue;
    if (r.dataNumber >= 0) data->push_back(r.dataNumber);
    if (r.kind == RecordKind::Folder) folders->emplace_back(TrimRight(r.folderPath));
  }
  reader.Close();
  return true;
}

}  // namespace

void PruneCheckFile(FileSystem& fs, char drive, const std::string& controlPath,
                    const std::vector<int32_t>& keep) {
  const std::string path = CheckFilePath(drive);
  if (!FileExists(fs, path)) return;
  std::vector<int32_t> neededData(keep);
  std::vector<std::string> neededFolders;
  // A disk without a control file has no records that need anything.
  if (FileExists(fs, controlPath) &&
      !NeededByRecords(fs, controlPath, &neededData, &neededFolders)) {
    return;
  }
  // Sorted for the binary_search below; the folder list stays unsorted and is searched in order.
  std::sort(neededData.begin(), neededData.end());
  ControlFileReader reader;
  if (reader.Open(fs, path) != kIoOk) return;
  std::string kept;
  bool dropped = false;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk) return;  // read again by a later Receive
    line = TrimRight(line);
    FileCheck file;
    std::string_view folder;
    const char* damage = nullptr;
    const char kind = ParseCheckLine(line, &file, &folder, &damage);
    // A damaged line matches neither kind, so it is dropped.
    const bool keep = (kind == 'F' &&
                       std::binary_search(neededData.begin(), neededData.end(), file.dataNumber)) ||
                      (kind == 'D' && std::find(neededFolders.begin(), neededFolders.end(),
                                                folder) != neededFolders.end());
    if (!keep) {
      dropped = true;
      continue;
    }
    kept += line;
    kept += "\r\n";
  }
  reader.Close();
  // A file with nothing kept is removed, and a file that lost nothing is not rewritten. Otherwise
  // it is replaced in one atomic write.
  if (kept.empty()) {
    fs.Remove(path);
  } else if (dropped) {
    fs.WriteFileAtomically(path, kept);
  }
}

// The XXH3 state is created once and reused, and Reset starts a new 128-bit hash in it.
DataHasher::DataHasher() : state_(XXH3_createState()) { Reset(); }
DataHasher::~DataHasher() { XXH3_freeState(state_); }
void DataHasher::Reset() { XXH3_128bits_reset(state_); }
void DataHasher::Add(const char* data, size_t size) { XXH3_128bits_update(state_, data, size); }
Checksum DataHasher::Digest() const {
  const XXH128_hash_t h = XXH3_128bits_digest(state_);
  return Checksum{h.high64, h.low64};
}

// Hashes exactly size bytes in reads of at most bufferSize. A file that ends before size bytes
// gives kIoEndOfFile.
IoStatus HashFile(File& file, int64_t size, DataHasher& hasher, char* buffer, size_t bufferSize) {
  while (size > 0) {
    size_t got = 0;
    const size_t want = size_t(std::min<int64_t>(size, int64_t(bufferSize)));
    if (IoStatus s = file.Read(buffer, want, &got)) return s;
    if (got == 0) return kIoEndOfFile;
    hasher.Add(buffer, got);
    size -= int64_t(got);
  }
  return kIoOk;
}

}  // namespace px
