/*
 * Writes and reads the per-drive file lists. AppendFileLine and AppendFolderHeader lay out each
 * line in fixed columns, and IsFileLine and ParseFolderHeader check those columns when a line is
 * read back. FileListReader first finds the last line end of the file, then reads through a
 * limited view, so a last line that was cut off is never seen. NextFolder and NextFile then walk
 * headers and file lines in order. The first damage found ends the list for good, and Stop records
 * its kind and line.
 */
#include "scan/list_format.h"

#include <cstring>

#include "core/text.h"
#include "core/text_io.h"
#include "core/time_text.h"

namespace px {

namespace {

// 0-based columns of a file line, as the header of this module draws them.
constexpr size_t kSizeWidth = kFileLineSizeWidth;
// Each date and time field is two characters wide and its separator sits at +2, which IsFileLine
// checks (kMonth + 2 = 14 must be '-').
constexpr size_t kMonth = 12, kDay = 15, kYear = 18, kHour = 21, kMinute = 24, kSecond = 27;
static_assert(kMonth == kFileLineTimeColumn);
// Of a folder header: ":" then the count in 7 columns, a blank, the path.
constexpr size_t kCountWidth = 7;
// 0-based column 9 (column 10 in the format), where a header's path begins.
constexpr size_t kHeaderPathColumn = 1 + kCountWidth + 1;

// The scan never writes a name or path with a control character, so one shows a line end lost
// to damage (two lines run together).
bool HasControlCharacter(std::string_view text) {
  for (char c : text) {
    // The cast keeps bytes of 128 and above, such as UTF-8 names, from counting as control
    // characters.
    if (static_cast<unsigned char>(c) < 32) return true;
  }
  return false;
}

}  // namespace

// Written column by column into a fixed prefix: this runs once for every file of a scan.
void AppendFileLine(std::string& out, int64_t size, const LocalTime& t, std::string_view name) {
  char prefix[kFileLineNameColumn];
  memset(prefix, ' ', sizeof prefix);
  // A negative size or one above kMaxListedSize fills the whole size field with '*'. Otherwise the
  // digits are written from the right edge of the field toward the left: 700 fills the last three
  // of the 11 columns. The do-while still writes "0" for size 0.
  if (size >= 0 && size <= kMaxListedSize) {
    char* p = prefix + kSizeWidth;
    uint64_t v = uint64_t(size);
    do {
      *--p = char('0' + v % 10);
      v /= 10;
    } while (v != 0);
  } else {
    memset(prefix, '*', kSizeWidth);
  }
  PutListTime(prefix + kFileLineTimeColumn, t);
  out.append(prefix, sizeof prefix);
  out.append(name);
}

void AppendFolderHeader(std::string& out, int64_t fileCount, std::string_view folderPath) {
  out += ':';
  AppendRightAligned(out, fileCount, kCountWidth);
  out += ' ';
  out.append(folderPath);
}

bool ParseFolderHeader(std::string_view line, int64_t* fileCount, std::string_view* folderPath) {
  // At least one path character must follow column 9. Blanks are accepted only before the first
  // digit, so ":    5 3 C:" fails.
  if (line.size() <= kHeaderPathColumn || line[0] != ':' || line[kHeaderPathColumn - 1] != ' ')
    return false;
  int64_t n = 0;
  bool digits = false;
  for (size_t i = 1; i < kHeaderPathColumn - 1; ++i) {
    char c = line[i];
    if (c == ' ' && !digits) continue;
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
    digits = true;
  }
  if (!digits || HasControlCharacter(line.substr(kHeaderPathColumn))) return false;
  *fileCount = n;
  *folderPath = line.substr(kHeaderPathColumn);
  return true;
}

std::string ListFileName(std::string_view kind, char drive) {
  std::string name(kind);
  name += UpperAZ(drive);
  return name;
}

std::string GenerationName(char drive, int n) {
  std::string name = ListFileName(kFileListName, drive);
  if (n > 0) {
    name += '-';
    // n is at most kOldestGeneration, so one digit is enough: ('C', 2) gives "FILELIST.C-2".
    name += char('0' + n);
  }
  return name;
}

bool IsFileLine(std::string_view l) {
  // The line must reach past column 30 so that a name is present. A leading ':' would make it a
  // header.
  return l.size() > kFileLineNameColumn && l[0] != ':' && l[kSizeWidth] == ' ' &&
         l[kMonth + 2] == '-' && l[kDay + 2] == '-' && l[kYear + 2] == ' ' && l[kHour + 2] == ':' &&
         l[kMinute + 2] == ':' && l[kSecond + 2] == ' ' &&
         !HasControlCharacter(l.substr(kFileLineNameColumn));
}

namespace {

int TwoDigits(std::string_view line, size_t at) {
  int value = 0;
  // Non-digit characters, such as the blank of a right-aligned month " 3", are skipped, so the
  // field reads as 3.
  for (size_t i = at; i < at + 2 && i < line.size(); ++i) {
    char c = line[i];
    if (c >= '0' && c <= '9') value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

LocalTime FileLineTime(std::string_view line) {
  LocalTime t;
  int year = TwoDigits(line, kYear);
  // "03" gives 2003, "99" gives 1999, and "70" gives 2070.
  t.year = int16_t(year > 70 ? 1900 + year : 2000 + year);
  t.month = int8_t(TwoDigits(line, kMonth));
  t.day = int8_t(TwoDigits(line, kDay));
  t.hour = int8_t(TwoDigits(line, kHour));
  t.minute = int8_t(TwoDigits(line, kMinute));
  t.second = int8_t(TwoDigits(line, kSecond));
  return t;
}

namespace {

// Lets a reader see a file only up to `limit` bytes.
class LimitedFile : public File {
 public:
  LimitedFile(File& inner, int64_t limit) : inner_(inner), remaining_(limit) {}
  IoStatus Read(char* buffer, size_t size, size_t* got) override {
    *got = 0;
    // Past the limit, Read returns kIoOk with zero bytes, which the line reader sees as no more
    // data.
    if (remaining_ <= 0) return kIoOk;
    if (int64_t(size) > remaining_) size = size_t(remaining_);
    IoStatus st = inner_.Read(buffer, size, got);
    if (st == kIoOk) remaining_ -= int64_t(*got);
    return st;
  }
  // A read-only view: writing and seeking are refused.
  IoStatus Write(const char*, size_t) override { return kIoAccessDenied; }
  IoStatus Seek(int64_t) override { return kIoSystemError; }
  IoStatus Close() override { return kIoOk; }

 private:
  File& inner_;
  int64_t remaining_;
};

IoStatus ReadFully(File& file, char* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t got = 0;
    IoStatus st = file.Read(buffer + done, size - done, &got);
    if (st != kIoOk) return st;
    // Zero bytes with kIoOk is treated as end of file, so the loop cannot spin forever.
    if (got == 0) return kIoEndOfFile;
    done += got;
  }
  return kIoOk;
}

// The length of the file up to and including its last line end.
IoStatus MeasureCompleteLines(FileSystem& fs, const std::string& path, File& file,
                              int64_t* complete, bool* cut) {
  EntryInfo info;
  IoStatus st = fs.Stat(path, &info);
  if (st != kIoOk) return st;
  *complete = 0;
  char block[4096];
  // Scans backward in 4096-byte blocks until a '\n' is found. For example, in a 10000-byte file
  // whose last '\n' is at offset 9990, complete becomes 9991 and cut becomes true. A file with no
  // '\n' gives complete 0.
  for (int64_t end = info.size; end > 0 && *complete == 0;) {
    int64_t start = end > int64_t(sizeof block) ? end - int64_t(sizeof block) : 0;
    if ((st = file.Seek(start)) != kIoOk) return st;
    if ((st = ReadFully(file, block, size_t(end - start))) != kIoOk) return st;
    for (int64_t i = end - start; i > 0; --i) {
      if (block[i - 1] == '\n') {
        *complete = start + i;
        break;
      }
    }
    end = start;
  }
  *cut = *complete != info.size;
  // Rewinds, because the backward scan left the position at a later block.
  return file.Seek(0);
}

}  // namespace

FileListReader::FileListReader() = default;
FileListReader::~FileListReader() = default;

IoStatus FileListReader::Open(FileSystem& fs, const std::string& path, size_t bufferSize) {
  // Resets every field, so one reader can open list after list.
  Close();
  folder_.clear();
  fileCount_ = remaining_ = lineNumber_ = 0;
  cutLastLine_ = ended_ = false;
  damage_ = ListDamage::None;
  status_ = kIoOk;
  int64_t complete = 0;
  IoStatus st = fs.Open(path, OpenMode::Read, &file_);
  if (st == kIoOk) st = MeasureCompleteLines(fs, path, *file_, &complete, &cutLastLine_);
  if (st != kIoOk) {
    file_.reset();
    return st;
  }
  limited_ = std::make_unique<LimitedFile>(*file_, complete);
  reader_ = std::make_unique<LineReader>(*limited_, bufferSize);
  return kIoOk;
}

bool FileListReader::ReadLine(std::string_view* line) {
  IoStatus st = reader_->Next(line);
  if (st == kIoEndOfFile) return false;
  if (st != kIoOk) {
    // A read error ends the list; status() keeps the reason, and damage() stays None.
    status_ = st;
    ended_ = true;
    return false;
  }
  ++lineNumber_;
  return true;
}

bool FileListReader::Stop(ListDamage damage) {
  if (damage_ == ListDamage::None) {
    damage_ = damage;
    // For EndsEarly, lineNumber() then points to the line that should have come.
    if (damage == ListDamage::EndsEarly) ++lineNumber_;  // the line that is missing
  }
  ended_ = true;
  // Zeroing remaining_ stops both NextFile and the skip loop of NextFolder.
  remaining_ = 0;
  return false;
}

bool FileListReader::NextFolder() {
  // Files of the current folder the caller did not read are skipped here, so the next line is a
  // header.
  while (remaining_ > 0) {
    if (!NextFile()) break;
  }
  if (ended_ || !reader_) return false;
  std::string_view line;
  if (!ReadLine(&line)) {
    if (status_ != kIoOk) return false;
    // A list always holds at least the root's header.
    if (cutLastLine_ || lineNumber_ == 0) return Stop(ListDamage::EndsEarly);
    ended_ = true;
    return false;
  }
  int64_t count = 0;
  std::string_view folder;
  if (!ParseFolderHeader(TrimRight(line), &count, &folder)) return Stop(ListDamage::BadLine);
  // Paths must rise strictly, so a path equal to the one before also counts as out of order.
  if (!folder_.empty() && ComparePaths(folder, folder_) <= 0) return Stop(ListDamage::OutOfOrder);
  folder_.assign(folder);
  fileCount_ = count;
  remaining_ = count;
  return true;
}

bool FileListReader::NextFile() {
  if (remaining_ == 0 || ended_) return false;
  std::string_view line;
  // The header promised more files than the list holds.
  if (!ReadLine(&line)) return status_ != kIoOk ? false : Stop(ListDamage::EndsEarly);
  line = TrimRight(line);
  if (!IsFileLine(line)) return Stop(ListDamage::BadLine);
  --remaining_;
  line_ = line;
  return true;
}

void FileListReader::Close() {
  if (file_) file_->Close();
  // limited_ refers to *file_, and reader_ reads from limited_, so they are released in this
  // order.
  reader_.reset();
  limited_.reset();
  file_.reset();
}

}  // namespace px
