/*
 * Builds the names and paths of the Transfer Disk set, writes and parses control records, and
 * converts the counts file and the last-disk line. The record writers append a trimmed item line
 * and a trailer; ParseControlRecord goes the other way, finding recipients, data number and piece
 * size from the end of the line so nothing in a name can be mistaken for them. The counts helpers
 * turn DiskSetCounts into little-endian bytes and back, and CountsAfterSend and CountsAfterReceive
 * derive what a run writes from what it read. No state is shared: every function works only on its
 * arguments.
 */
#include "disks/layout.h"

#include <climits>

#include "core/text.h"

namespace px {

namespace {

// A folder path or file name ends before the first of these four characters.
constexpr std::string_view kSeparators = "<>|*";

// The prefix followed by n zero-padded to `digits`, e.g. ("CONTROL.", 3, 4) gives "CONTROL.0003".
std::string NumberedName(std::string_view prefix, int64_t n, int digits) {
  std::string name(prefix);
  AppendZeroPadded(name, n, digits);
  return name;
}

// An empty view also counts as blank, so a record with nothing after its last "*" passes.
bool AllBlank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Least significant byte first, so 258 becomes 02 01 00 00; a negative value goes through uint32_t
// so its two's-complement bits are written.
void PutLE32(std::string& out, int32_t v) {
  uint32_t u = uint32_t(v);
  for (int i = 0; i < 4; ++i) out.push_back(char((u >> (8 * i)) & 0xFF));
}

// The caller must have offset + 4 bytes available; DecodeDiskSetCounts checks the size before each
// call.
int32_t GetLE32(std::string_view bytes, size_t offset) {
  uint32_t u = 0;
  for (int i = 0; i < 4; ++i) u |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
  return int32_t(u);
}

}  // namespace

std::string DiskMarkerName(int disk) { return NumberedName(kDiskMarkerPrefix, disk, 4); }
std::string ControlFileName(int disk) { return NumberedName(kControlFilePrefix, disk, 4); }
std::string DataFileName(int32_t dataNumber) { return NumberedName("", dataNumber, 7); }

std::string DiskPath(char drive, std::string_view name) {
  std::string path(1, drive);
  path += ":\\";
  path += name;
  return path;
}

std::string DataFilePath(char drive, int32_t dataNumber) {
  std::string path = DiskPath(drive, kDataFolderName);
  path += '\\';
  AppendZeroPadded(path, dataNumber, 7);
  return path;
}

// For example 9 gives '9', 10 gives 'A', 35 gives 'Z' and 36 gives 'a'.
char RecipientChar(int id) {
  if (id <= 9) return char('0' + id);
  if (id <= 35) return char('A' + id - 10);
  return char('a' + id - 36);
}

// IDs are visited in increasing order, so characters come out in ID order; this computer and slots
// with status 0 or below are skipped, which leaves "**" when no slot remains.
std::string RecipientList(const WorkGroupTable& table, int computerId) {
  std::string list = "*";
  for (int id = 1; id <= kWorkGroupSize; ++id) {
    if (id != computerId && table.computerStatus[id] > 0) list += RecipientChar(id);
  }
  list += '*';
  return list;
}

// No separator is added, because the recipients' opening "*" follows the trimmed body directly.
void AppendPlainRecord(std::string& out, std::string_view itemLine, std::string_view recipients) {
  out += TrimRight(itemLine);
  out += TrimRight(recipients);
}

// Data number 42 gives the body, then " <0000042>", then the recipients.
void AppendFileRecord(std::string& out, std::string_view itemLine, int32_t dataNumber,
                      std::string_view recipients) {
  out += TrimRight(itemLine);
  out += " <";
  AppendZeroPadded(out, dataNumber, 7);
  out += '>';
  out += TrimRight(recipients);
}

// A piece of 32768 bytes gives " <0000042>|000000032768|" before the recipients, which is 14
// characters after ">", the length the parser requires.
void AppendPieceRecord(std::string& out, std::string_view itemLine, int32_t dataNumber,
                       int64_t pieceBytes, std::string_view recipients) {
  out += TrimRight(itemLine);
  out += " <";
  AppendZeroPadded(out, dataNumber, 7);
  out += ">|";
  AppendZeroPadded(out, pieceBytes, 12);
  out += '|';
  out += TrimRight(recipients);
}

void AppendPlaceholderRecord(std::string& out, std::string_view recipients) {
  out += kPlaceholderBody;
  out += TrimRight(recipients);
}

// The views stored in *r point into `line`, so the line must outlive the record. Checks run from
// the end of the line first (recipients), then placeholder, folder and the file fields.
const char* ParseControlRecord(std::string_view line, ControlRecord* r) {
  *r = ControlRecord();
  if (line.size() > kMaxRecordLength) return "the record is longer than 600 characters";
  // The recipients lie between the last two "*". If last is 0 there is no room for an opening "*",
  // and the search from last - 1 finds the opening one.
  size_t last = line.rfind('*');
  if (last == std::string_view::npos || last == 0) return "the record has no recipients";
  size_t first = line.rfind('*', last - 1);
  if (first == std::string_view::npos) return "the record has no recipients";
  if (!AllBlank(line.substr(last + 1))) return "the record has text after its recipients";
  r->recipients = line.substr(first + 1, last - first - 1);
  // Kept so a Receive can blank its own character in place in the line.
  r->recipientsOffset = first + 1;
  std::string_view beforeRecipients = line.substr(0, first);

  // The placeholder is tested on the raw line before ParseItemLine, since it has no item columns.
  if (line.substr(0, kPlaceholderBody.size()) == kPlaceholderBody) {
    r->kind = RecordKind::Placeholder;
    r->body = line.substr(0, kPlaceholderBody.size());
    return nullptr;
  }
  if (line.size() < 3) return "the record is too short";
  const ItemLine item = ParseItemLine(line);
  r->selection = item.selection;
  const char kind = item.kind;
  r->body = TrimRight(beforeRecipients);

  // The kind is compared without case, so "d" and "D" both make a folder record. The item text
  // runs into the recipients, so the path is cut at the first separator ("*" included).
  if (UpperAZ(kind) == UpperAZ(kFolderKind)) {
    r->kind = RecordKind::Folder;
    std::string_view path = item.text;
    path = TrimRight(path.substr(0, path.find_first_of(kSeparators)));
    if (path.empty()) return "the folder record has no path";
    r->folderPath = path;
    return nullptr;
  }
  // A line that is not a send-marked created, updated or deleted file still parses without error
  // as Other.
  if (item.sendMark != kSendMark ||
      (kind != kCreatedMark && kind != kUpdatedMark && kind != kDeletedMark)) {
    r->kind = RecordKind::Other;
    return nullptr;
  }

  if (beforeRecipients.size() <= kItemNameColumn)
    return "the record is too short for a file record";
  // The size, date and time columns; every piece record of a split file has the same ones.
  r->splitKey = item.text.substr(0, kItemFactsLength - 1);
  std::string_view rest = FileLineName(item.text);
  // A folder removal keeps the fixed marker text as its name, and its size and date columns must
  // be blank.
  if (kind == kDeletedMark && rest.substr(0, kDeleteEmptyFolder.size()) == kDeleteEmptyFolder) {
    r->kind = RecordKind::FolderRemoval;
    r->name = rest.substr(0, kDeleteEmptyFolder.size());
    if (!AllBlank(line.substr(kItemTextColumn - 1, kItemFactsLength + 1)))
      return "the folder removal has a size or date";
    return nullptr;
  }
  r->kind = kind == kCreatedMark   ? RecordKind::Created
            : kind == kUpdatedMark ? RecordKind::Updated
                                   : RecordKind::Deletion;
  // The name is cut at the first separator and trimmed, so " <0000042>" and the recipients stay
  // out of it.
  r->name = TrimRight(rest.substr(0, rest.find_first_of(kSeparators)));
  if (r->name.empty()) return "the record has no file name";
  if (!ParseItemSize(line, &r->size)) return "the size is not a number";
  if (!ParseItemTime(line, &r->time)) return "the date or time is not valid";
  // Deletions carry no data number, so parsing ends here for them.
  if (r->kind == RecordKind::Deletion) return nullptr;

  // The last "<" and ">" before the recipients are used, and the "<" must lie past the end of the
  // name.
  size_t open = beforeRecipients.rfind('<');
  size_t close = beforeRecipients.rfind('>');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open ||
      open < kItemNameColumn + r->name.size())
    return "the file record has no data number";
  int64_t number;
  // close - open == 8 means exactly seven characters between them, as in "<0000042>".
  if (close - open != 8 || !ParseDigits(line.substr(open + 1, 7), &number))
    return "the data number is not seven digits";
  r->dataNumber = int32_t(number);
  // The body is cut before "<" and trimmed, so the blank that precedes it is dropped as well.
  r->body = TrimRight(line.substr(0, open));
  std::string_view afterNumber = beforeRecipients.substr(close + 1);
  // An empty remainder means a whole file or a last piece. Otherwise it must be "|", 12 digits and
  // "|", which is 14 characters.
  if (!afterNumber.empty()) {
    if (afterNumber.size() != 14 || afterNumber.front() != '|' || afterNumber.back() != '|' ||
        !ParseDigits(afterNumber.substr(1, 12), &r->pieceBytes))
      return "the piece size is not twelve digits between two \"|\"";
    r->isPiece = true;
  }
  return nullptr;
}

// IDs below 1 never match. Since RecipientChar(id) is never a blank for id >= 1, a character
// blanked by a Receive matches no ID.
bool RecordNamesRecipient(const ControlRecord& record, int id) {
  return id >= 1 && record.recipients.find(RecipientChar(id)) != std::string_view::npos;
}

// Each field is taken only when all of its bytes are present: 7 bytes give writerKind and
// writerId, and lastDataNumber stays 0. Entry i sits at offset 9 + 4i, so entry 63 ends at byte
// 265.
DiskSetCounts DecodeDiskSetCounts(std::string_view bytes) {
  DiskSetCounts counts;
  if (bytes.size() >= 1) counts.writerKind = bytes[0];
  if (bytes.size() >= 5) counts.writerId = GetLE32(bytes, 1);
  if (bytes.size() >= 9) counts.lastDataNumber = GetLE32(bytes, 5);
  for (int i = 0; i < kCountsEntries; ++i) {
    size_t offset = 9 + 4 * size_t(i);
    if (bytes.size() < offset + 4) break;
    counts.pendingRecords[i] = GetLE32(bytes, offset);
  }
  return counts;
}

// Always 1 + 4 + 4 + 64 × 4 = 265 bytes, which equals kCountsFileSize.
std::string EncodeDiskSetCounts(const DiskSetCounts& counts) {
  std::string bytes;
  bytes.reserve(kCountsFileSize);
  bytes.push_back(counts.writerKind);
  PutLE32(bytes, counts.writerId);
  PutLE32(bytes, counts.lastDataNumber);
  for (int32_t n : counts.pendingRecords) PutLE32(bytes, n);
  return bytes;
}

DiskSetCounts CountsAfterSend(const DiskSetCounts& read, int computerId,
                              const WorkGroupTable& table, int32_t filesToCopy,
                              int32_t linesWritten) {
  DiskSetCounts out;
  out.writerKind = 'W';
  out.writerId = computerId;
  // C++ % keeps the sign of the dividend, so a damaged value of -3 stays -3 and is lifted to
  // 9,999,997 before the addition.
  int64_t number = read.lastDataNumber % kDataNumberModulus;
  if (number < 0) number += kDataNumberModulus;
  // filesToCopy is reduced first so the sum stays below twice the modulus and fits; for example,
  // 9,999,998 plus 5 gives 3.
  out.lastDataNumber = int32_t((number + filesToCopy % kDataNumberModulus) % kDataNumberModulus);
  for (int id = 1; id <= kWorkGroupSize; ++id) {
    // The sum is taken in int64_t, so an entry near INT32_MAX is clamped rather than wrapped.
    // Entries above kWorkGroupSize keep the 0 of the fresh `out`.
    int64_t n = read.pendingRecords[id - 1];
    if (id != computerId && table.computerStatus[id] > 0) n += linesWritten;
    out.pendingRecords[id - 1] = int32_t(n > INT32_MAX ? INT32_MAX : n);
  }
  return out;
}

// lastDataNumber passes through unchanged, and entries above kWorkGroupSize stay 0 from the fresh
// `out`.
DiskSetCounts CountsAfterReceive(const DiskSetCounts& read, int computerId) {
  DiskSetCounts out;
  out.writerKind = 'R';
  out.writerId = computerId;
  out.lastDataNumber = read.lastDataNumber;
  for (int id = 1; id <= kWorkGroupSize; ++id) {
    out.pendingRecords[id - 1] = id == computerId ? 0 : read.pendingRecords[id - 1];
  }
  return out;
}

// For disk 2 this is "   2" followed by CR LF.
std::string FormatLastDisk(int disk) { return RightAligned(disk, 4) + "\r\n"; }

// Only the first four columns count, cut at a line end, so "2\r\n" and "   2" both read as 2;
// anything that is not 1 to 9999 gives -1.
int ParseLastDisk(std::string_view text) {
  std::string_view columns = text.substr(0, 4);
  columns = columns.substr(0, columns.find_first_of("\r\n"));
  int64_t n;
  if (!ParseRightAligned(TrimRight(columns), &n) || n < 1 || n > kMaxDiskNumber) return -1;
  return int(n);
}

}  // namespace px
