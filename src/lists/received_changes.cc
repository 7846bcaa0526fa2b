#include "lists/received_changes.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "core/messages.h"
#include "core/text.h"
#include "core/text_io.h"
#include "core/time_text.h"

namespace px {
namespace {

constexpr char kListName[] = "XinList.dat";
constexpr char kCountName[] = "XinList.num";
constexpr size_t kPathLength = 256;
constexpr int kCountDigits = 7;

bool IsNotFound(IoStatus status) { return status == kIoNotFound || status == kIoNotFound602; }

// Calls `entry` with every whole line of the list (one that ends in a line end), without its
// CR LF, and sets *wholeBytes to where the last whole line ends. The entries are what counts:
// "XinList.num" is written only when a Receive reaches its end, so after a Receive that was
// killed it counts too few, and the lines written after it would be sent back as this
// computer's own changes. A line cut off by the kill is no entry, and the next one replaces it.
template <typename OnEntry>
IoStatus ReadWholeLines(File& file, int64_t* wholeBytes, OnEntry entry) {
  *wholeBytes = 0;
  std::unique_ptr<char[]> buffer(new char[1 << 16]);
  std::string line;
  int64_t offset = 0;
  for (;;) {
    size_t got = 0;
    if (IoStatus s = file.Read(buffer.get(), 1 << 16, &got)) return s;
    if (got == 0) return kIoOk;
    std::string_view block(buffer.get(), got);
    while (!block.empty()) {
      const size_t nl = block.find('\n');
      if (nl == std::string_view::npos) {
        line.append(block);
        offset += int64_t(block.size());
        break;
      }
      line.append(block.substr(0, nl));
      offset += int64_t(nl + 1);
      block.remove_prefix(nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      entry(std::string_view(line));
      line.clear();
      *wholeBytes = offset;
    }
  }
}

// Counts the entries of "XinList.dat" (none when it is missing) and finds where the next one
// goes. A read failure is offered for Retry; Cancel counts none, so nothing is lost from the list
// but its last entries may be sent back.
void CountEntries(const ReceivedChangesFiles& at, int32_t* count, int64_t* end) {
  const std::string path = JoinPath(at.programFolder, kListName);
  IoStatus status = RetryIo(at.ui, 'R', path, kCancelNone, [&] {
    *count = 0;
    *end = 0;
    std::unique_ptr<File> file;
    IoStatus s = at.files.Open(path, OpenMode::Read, &file);
    if (IsNotFound(s)) return kIoOk;
    if (s == kIoOk) s = ReadWholeLines(*file, end, [&](std::string_view) { ++*count; });
    if (file) file->Close();
    return s;
  });
  if (status != kIoOk) {
    *count = 0;
    *end = -1;  // unknown: appended at the end of the file
  }
}

IoStatus OpenListForAppend(const ReceivedChangesFiles& at, const std::string& path) {
  ReceivedChanges& rc = at.changes;
  IoStatus status = at.files.Open(path, OpenMode::ReadWrite, &rc.appendFile);
  EntryInfo info;
  if (status == kIoOk && rc.appendOffset < 0) status = at.files.Stat(path, &info);
  if (status != kIoOk) {
    rc.appendFile.reset();
    return status;
  }
  if (rc.appendOffset < 0) rc.appendOffset = info.size;
  return kIoOk;
}

// A loaded table learns each entry as it is appended, so that it answers for this run's files
// too. The entry is the list's line with its line end.
void AddToTable(ReceivedChanges& rc, std::string_view entry) {
  if (!rc.tableLoaded) return;
  rc.table.insert(ReceivedKey(entry.substr(0, entry.size() - 2)));
  ++rc.tableCount;
}

// The line of "PX_RECEIVED.dat" for an entry, with its line end.
void KindLine(std::string& out, ReceivedKind kind, int64_t size, const LocalTime& time,
              std::string_view path) {
  out.clear();
  AppendReceivedKindLine(out, ReceivedKindLine{kind, size, time, path});
  out += "\r\n";
}

// Opened with the list at the first entry of a run. Its line end comes first: a line that a
// killed run left unfinished ends there, and the entries after it stay whole.
void OpenKindsFile(const ReceivedChangesFiles& at) {
  ReceivedChanges& rc = at.changes;
  rc.kindsFile.reset();
  if (at.files.Open(JoinPath(at.programFolder, kReceivedKindsFile), OpenMode::Append,
                    &rc.kindsFile) != kIoOk ||
      rc.kindsFile->Write("\r\n", 2) != kIoOk) {
    rc.kindsFile.reset();
  }
}

// Best effort: without the line, a received file deleted here later does not travel as a
// deletion; nothing else depends on it.
void WriteKindLine(ReceivedChanges& rc, const std::string& line) {
  if (rc.kindsFile && rc.kindsFile->Write(line.data(), line.size()) != kIoOk) rc.kindsFile.reset();
}

void LoadReceivedTable(const ReceivedChangesFiles& at) {
  ReceivedChanges& rc = at.changes;
  rc.tableLoaded = true;
  rc.table.clear();
  rc.tableCount = 0;
  std::string path = JoinPath(at.programFolder, kListName);
  for (;;) {
    std::unique_ptr<File> file;
    IoStatus status = at.files.Open(path, OpenMode::Read, &file);
    if (IsNotFound(status)) return;
    int64_t end = 0;
    if (status == kIoOk) {
      status = ReadWholeLines(*file, &end, [&](std::string_view line) {
        rc.table.insert(ReceivedKey(line));
        ++rc.tableCount;
      });
    }
    if (file) file->Close();
    if (status == kIoOk) return;
    // Cancel keeps the entries read so far; the others are sent back as changes of this computer.
    if (ReportIoError(at.ui, 'R', status, path, kCancelNone) == 0) return;
    rc.table.clear();
    rc.tableCount = 0;
  }
}

}  // namespace

void AppendReceivedChange(const ReceivedChangesFiles& at, std::string_view path,
                          const LocalTime& time, int64_t size, ReceivedKind kind) {
  ReceivedChanges& rc = at.changes;
  if (!rc.appendOpen) {
    rc.appendOpen = true;
    rc.appendFile.reset();
    rc.appendPositioned = false;
    CountEntries(at, &rc.entryCount, &rc.appendOffset);
    OpenKindsFile(at);
  }
  std::string& line = rc.scratch;
  line.clear();
  AppendReceivedEntry(line, time, path);
  line += "\r\n";

  // A lost entry would send the received file back as this computer's own change, so a failed
  // write is reported. It is redone at the same offset, over whatever part of it got written.
  std::string listPath = JoinPath(at.programFolder, kListName);
  IoStatus status = RetryIo(at.ui, 'W', listPath, kCancelNone, [&] {
    IoStatus step = kIoOk;
    if (!rc.appendFile) step = OpenListForAppend(at, listPath);
    if (step == kIoOk && !rc.appendPositioned) step = rc.appendFile->Seek(rc.appendOffset);
    rc.appendPositioned = step == kIoOk;
    if (step == kIoOk) step = rc.appendFile->Write(line.data(), line.size());
    if (step != kIoOk) rc.appendPositioned = false;
    return step;
  });
  if (status != kIoOk) return;
  rc.appendOffset += int64_t(line.size());
  ++rc.entryCount;
  AddToTable(rc, line);
  KindLine(line, kind, size, time, path);
  WriteKindLine(rc, line);
}

bool TryAppendReceivedChange(ReceivedChanges& rc, std::string& line, std::string_view path,
                             const LocalTime& time, int64_t size, ReceivedKind kind) {
  if (!rc.appendOpen || !rc.appendFile || !rc.appendPositioned) return false;
  line.clear();
  AppendReceivedEntry(line, time, path);
  line += "\r\n";
  if (rc.appendFile->Write(line.data(), line.size()) != kIoOk) {
    rc.appendPositioned = false;
    return false;
  }
  rc.appendOffset += int64_t(line.size());
  ++rc.entryCount;
  AddToTable(rc, line);
  KindLine(line, kind, size, time, path);
  WriteKindLine(rc, line);
  return true;
}

void CloseReceivedChanges(const ReceivedChangesFiles& at) {
  ReceivedChanges& rc = at.changes;
  if (!rc.appendOpen) return;
  rc.appendOpen = false;
  if (rc.appendFile) rc.appendFile->Close();
  rc.appendFile.reset();
  if (rc.kindsFile) rc.kindsFile->Close();
  rc.kindsFile.reset();
  std::string text = RightAligned(rc.entryCount, kCountDigits) + "\r\n";
  std::string path = JoinPath(at.programFolder, kCountName);
  RetryIo(at.ui, 'W', path, kCancelNone, [&] { return at.files.WriteFileAtomically(path, text); });
}

bool IsReceivedChange(const ReceivedChangesFiles& at, std::string_view path,
                      const LocalTime& time) {
  ReceivedChanges& rc = at.changes;
  if (!rc.tableLoaded) LoadReceivedTable(at);
  if (rc.table.empty()) return false;
  std::string& key = rc.scratch;
  key.clear();
  AppendReceivedEntry(key, time, path);
  key.resize(kReceivedKeyLength, ' ');
  return rc.table.find(key) != rc.table.end();
}

void ReleaseReceivedChanges(ReceivedChanges& rc) {
  std::unordered_set<std::string>().swap(rc.table);
  rc.tableCount = 0;
  rc.tableLoaded = false;
}

void ClearReceivedChanges(const ReceivedChangesFiles& at) {
  IoStatus status = at.files.Remove(JoinPath(at.programFolder, kListName));
  // Without the list the count must go too; with the list left, the count still describes it.
  if (status == kIoOk || IsNotFound(status)) {
    at.files.Remove(JoinPath(at.programFolder, kCountName));
    at.files.Remove(JoinPath(at.programFolder, kReceivedKindsFile));
  }
  ReleaseReceivedChanges(at.changes);
}

std::vector<ReceivedWrite> ReadReceivedWrites(const ReceivedChangesFiles& at) {
  std::string text;
  std::vector<ReceivedWrite> writes;
  if (ReadWholeFile(at.files, JoinPath(at.programFolder, kReceivedKindsFile), &text) != kIoOk) {
    return writes;
  }
  std::vector<char> kinds;
  std::unordered_map<std::string, size_t> last;  // folded path -> index in `writes`
  std::string_view rest = text;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    if (nl == std::string_view::npos) break;  // cut off
    std::string_view line = rest.substr(0, nl);
    rest.remove_prefix(nl + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    ReceivedKindLine parsed;
    if (!ParseReceivedKindLine(line, &parsed)) continue;
    const char kind = char(parsed.kind);
    ReceivedWrite entry{std::string(parsed.path), parsed.size, parsed.time};
    std::string key = UpperAZ(entry.path);
    auto [at, fresh] = last.emplace(std::move(key), writes.size());
    if (fresh) {
      writes.push_back(std::move(entry));
      kinds.push_back(kind);
    } else {
      writes[at->second] = std::move(entry);
      kinds[at->second] = kind;
    }
  }
  size_t kept = 0;
  for (size_t i = 0; i < writes.size(); ++i) {
    if (kinds[i] != 'W') continue;
    if (kept != i) writes[kept] = std::move(writes[i]);
    ++kept;
  }
  writes.resize(kept);
  return writes;
}

void AppendReceivedEntry(std::string& out, const LocalTime& time, std::string_view path) {
  AppendSecondFirstStamp(out, time);
  for (char c : TrimRight(path.substr(0, kPathLength))) out += UpperAZ(c);
}

std::string ReceivedKey(std::string_view entry) {
  std::string key(entry.substr(0, kReceivedKeyLength));
  key.resize(kReceivedKeyLength, ' ');
  return key;
}

void AppendReceivedKindLine(std::string& out, const ReceivedKindLine& line) {
  out += char(line.kind);
  out += ' ';
  out += std::to_string(line.size);
  out += ' ';
  AppendSecondFirstStamp(out, line.time);
  out += ' ';
  out.append(TrimRight(line.path));
}

bool ParseReceivedKindLine(std::string_view line, ReceivedKindLine* entry) {
  if (line.size() < 4 || (line[0] != 'W' && line[0] != 'D') || line[1] != ' ') return false;
  entry->kind = ReceivedKind(line[0]);
  line.remove_prefix(2);
  const size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return false;
  auto [end, error] = std::from_chars(line.data(), line.data() + blank, entry->size);
  if (error != std::errc() || end != line.data() + blank) return false;
  line.remove_prefix(blank + 1);
  if (line.size() < 16 || line[14] != ' ') return false;
  int v[6];
  for (int i = 0; i < 6; ++i) {
    const int width = i == 5 ? 4 : 2;
    auto [e, err] = std::from_chars(line.data() + 2 * i, line.data() + 2 * i + width, v[i]);
    if (err != std::errc() || e != line.data() + 2 * i + width) return false;
  }
  entry->time.second = int8_t(v[0]);
  entry->time.minute = int8_t(v[1]);
  entry->time.hour = int8_t(v[2]);
  entry->time.day = int8_t(v[3]);
  entry->time.month = int8_t(v[4]);
  entry->time.year = int16_t(v[5]);
  entry->path = line.substr(15);
  return true;
}

}  // namespace px
