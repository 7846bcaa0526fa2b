#include "lists/received_changes.h"

#include <algorithm>

#include "core/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "core/text_io.h"

namespace px {
namespace {

constexpr char kListName[] = "XinList.dat";
constexpr char kCountName[] = "XinList.num";
constexpr size_t kPathLength = 256;
constexpr int kCountDigits = 7;

bool IsNotFound(IoStatus status) { return status == kIoNotFound || status == kIoNotFound602; }

// Second, minute, hour, day, month in two digits, the year in four: the 14 leading columns.
void AppendStamp(std::string& out, const LocalTime& t) {
  AppendZeroPadded(out, t.second, 2);
  AppendZeroPadded(out, t.minute, 2);
  AppendZeroPadded(out, t.hour, 2);
  AppendZeroPadded(out, t.day, 2);
  AppendZeroPadded(out, t.month, 2);
  AppendZeroPadded(out, t.year, 4);
}

void AppendUpperPath(std::string& out, std::string_view path) {
  for (char c : TrimRight(path.substr(0, kPathLength))) out += UpperAZ(c);
}

// The count of "XinList.num": leading blanks, then up to 7 digits (a damaged file gives the
// digits it starts with, or 0; no count to be had gives 0 as well).
int32_t ReadEntryCount(Context& ctx) {
  std::string path = ProgramFile(ctx, kCountName);
  std::string data;
  bool missing = false;
  IoStatus status = RetryIo(ctx.ui, 'R', path, kCancelNone, [&] {
    IoStatus read = ReadWholeFile(*ctx.files, path, &data);
    missing = IsNotFound(read);
    return missing ? kIoOk : read;
  });
  if (missing || status != kIoOk) return 0;
  std::string_view digits = TrimLeft(data);
  int32_t count = 0;
  for (size_t i = 0; i < size_t(kCountDigits) && i < digits.size(); ++i) {
    if (digits[i] < '0' || digits[i] > '9') break;
    count = count * 10 + (digits[i] - '0');
  }
  return count;
}

IoStatus OpenListForAppend(Context& ctx, const std::string& path) {
  ReceivedChanges& rc = ctx.receivedChanges;
  IoStatus status = ctx.files->Open(path, OpenMode::ReadWrite, &rc.appendFile);
  EntryInfo info;
  if (status == kIoOk) status = ctx.files->Stat(path, &info);
  if (status != kIoOk) {
    rc.appendFile.reset();
    return status;
  }
  rc.appendOffset = info.size;
  return kIoOk;
}

// Reads up to `count` lines into the table, each cut or blank-padded to the key length.
IoStatus ReadEntries(File& file, int32_t count, ReceivedChanges& rc) {
  LineReader reader(file);
  std::string_view line;
  for (rc.tableCount = 0; rc.tableCount < count; ++rc.tableCount) {
    IoStatus status = reader.Next(&line);
    if (status != kIoOk) return status;
    std::string entry(line.substr(0, kReceivedKeyLength));
    entry.resize(kReceivedKeyLength, ' ');
    rc.table.insert(std::move(entry));
  }
  return kIoOk;
}

void LoadReceivedTable(Context& ctx) {
  ReceivedChanges& rc = ctx.receivedChanges;
  rc.tableLoaded = true;
  rc.table.clear();
  rc.tableCount = 0;
  int32_t count = ReadEntryCount(ctx);
  if (count <= 0) return;
  // The count may be damaged: the lines actually present bound the table, not the count.
  rc.table.reserve(size_t(std::min(count, int32_t(1) << 16)));
  std::string path = ProgramFile(ctx, kListName);
  for (;;) {
    std::unique_ptr<File> file;
    IoStatus status = ctx.files->Open(path, OpenMode::Read, &file);
    if (IsNotFound(status)) return;
    if (status == kIoOk) status = ReadEntries(*file, count, rc);
    if (file) file->Close();
    if (status == kIoOk || status == kIoEndOfFile) return;
    // Cancel keeps the entries read so far; the others are sent back as changes of this computer.
    if (ReportIoError(ctx.ui, 'R', status, path, kCancelNone) == 0) return;
    rc.table.clear();
    rc.tableCount = 0;
  }
}

}  // namespace

void AppendReceivedChange(Context& ctx, std::string_view path, const LocalTime& time) {
  ReceivedChanges& rc = ctx.receivedChanges;
  if (!rc.appendOpen) {
    rc.appendOpen = true;
    rc.entryCount = ReadEntryCount(ctx);
    rc.appendFile.reset();
  }
  std::string& line = rc.scratch;
  line.clear();
  AppendStamp(line, time);
  AppendUpperPath(line, path);
  line += "\r\n";

  // A lost entry would send the received file back as this computer's own change, so a failed
  // write is reported. It is redone at the same offset, over whatever part of it got written.
  std::string listPath = ProgramFile(ctx, kListName);
  IoStatus status = RetryIo(ctx.ui, 'W', listPath, kCancelNone, [&] {
    IoStatus step = kIoOk;
    if (!rc.appendFile) step = OpenListForAppend(ctx, listPath);
    if (step == kIoOk) step = rc.appendFile->Seek(rc.appendOffset);
    if (step == kIoOk) step = rc.appendFile->Write(line.data(), line.size());
    return step;
  });
  if (status != kIoOk) return;
  rc.appendOffset += int64_t(line.size());
  ++rc.entryCount;
}

void CloseReceivedChanges(Context& ctx) {
  ReceivedChanges& rc = ctx.receivedChanges;
  if (!rc.appendOpen) return;
  rc.appendOpen = false;
  if (rc.appendFile) rc.appendFile->Close();
  rc.appendFile.reset();
  std::string text = RightAligned(rc.entryCount, kCountDigits) + "\r\n";
  std::string path = ProgramFile(ctx, kCountName);
  RetryIo(ctx.ui, 'W', path, kCancelNone,
          [&] { return ctx.files->WriteFileAtomically(path, text); });
}

bool IsReceivedChange(Context& ctx, std::string_view path, const LocalTime& time) {
  ReceivedChanges& rc = ctx.receivedChanges;
  if (!rc.tableLoaded) LoadReceivedTable(ctx);
  if (rc.table.empty()) return false;
  std::string& key = rc.scratch;
  key.clear();
  AppendStamp(key, time);
  for (char c : path.substr(0, kPathLength)) key += UpperAZ(c);
  key.resize(kReceivedKeyLength, ' ');
  return rc.table.find(key) != rc.table.end();
}

void ReleaseReceivedChanges(Context& ctx) {
  ReceivedChanges& rc = ctx.receivedChanges;
  std::unordered_set<std::string>().swap(rc.table);
  rc.tableCount = 0;
  rc.tableLoaded = false;
}

void ClearReceivedChanges(Context& ctx) {
  IoStatus status = ctx.files->Remove(ProgramFile(ctx, kListName));
  // Without the list the count must go too; with the list left, the count still describes it.
  if (status == kIoOk || IsNotFound(status)) ctx.files->Remove(ProgramFile(ctx, kCountName));
}

}  // namespace px
