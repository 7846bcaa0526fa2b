#include "transfer/send_journal.h"

#include <memory>

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/list_format.h"

namespace px {

namespace {

constexpr std::string_view kJournalHeading = "Paxtrel Send journal 1";

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
  }
  return out;
}

bool FromHex(std::string_view hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int value = 0;
    for (char c : hex.substr(i, 2)) {
      int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      value = value * 16 + digit;
    }
    *bytes += char(value);
  }
  return true;
}

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool ParseNumber(std::string_view text, uint64_t* number) {
  if (text.empty() || text.size() > 19) return false;
  *number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *number = *number * 10 + uint64_t(c - '0');
  }
  return true;
}

std::string KeptList(const Context& ctx, char drive) {
  return ProgramFile(ctx, std::string(kSendBaseName) + drive);
}

// Whether a data number lies in (from, to], counting modulo 10,000,000.
bool GivenOutBetween(int32_t number, int32_t from, int32_t to) {
  const int64_t span = (int64_t(to) - from + kDataNumberModulus) % kDataNumberModulus;
  const int64_t offset = (int64_t(number) - from + kDataNumberModulus) % kDataNumberModulus;
  return offset >= 1 && offset <= span;
}

// Removes the data files on the disk in the drive whose numbers the journal's Send gave out.
void RemoveSendDataFiles(Context& ctx, char drive, const SendJournal& journal) {
  std::unique_ptr<DirectoryReader> reader;
  if (ctx.files->OpenDirectory(DiskPath(drive, kDataFolderName), &reader) != kIoOk) return;
  std::vector<std::string> names;
  RawEntry entry;
  while (reader->Next(&entry)) {
    if (entry.name.size() != 7) continue;
    int32_t number = 0;
    bool digits = true;
    for (char c : entry.name) {
      digits = digits && c >= '0' && c <= '9';
      number = number * 10 + (c - '0');
    }
    if (digits &&
        GivenOutBetween(number, journal.before.lastDataNumber, journal.after.lastDataNumber)) {
      names.emplace_back(entry.name);
    }
  }
  reader.reset();
  for (const std::string& name : names) {
    const std::string path = DiskPath(drive, std::string(kDataFolderName) + "\\" + name);
    RetryIo(ctx.ui, 'W', path, kCancelExit, [&] {
      const IoStatus s = ctx.files->Remove(path);
      return s == kIoNotFound ? kIoOk : s;
    });
  }
}

// Cuts a control file to `size` bytes, or when `size` is negative, to its last whole line.
IoStatus CutControlFile(Context& ctx, const std::string& path, int64_t size) {
  EntryInfo info;
  IoStatus s = ctx.files->Stat(path, &info);
  if (s == kIoNotFound) return kIoOk;
  if (s != kIoOk) return s;
  if (size < 0) {
    std::string text;
    if ((s = ReadWholeFile(*ctx.files, path, &text)) != kIoOk) return s;
    const size_t lineEnd = text.rfind('\n');
    size = lineEnd == std::string::npos ? 0 : int64_t(lineEnd + 1);
  }
  if (info.size <= size) return kIoOk;
  std::unique_ptr<File> file;
  if ((s = ctx.files->OpenRegular(path, OpenMode::ReadWrite, &file)) != kIoOk) return s;
  s = file->Truncate(size);
  if (s == kIoOk) s = file->Flush();
  const IoStatus closed = file->Close();
  return s != kIoOk ? s : closed;
}

}  // namespace

bool ReadSendJournal(Context& ctx, SendJournal* journal) {
  *journal = SendJournal();
  std::string text;
  if (ReadWholeFile(*ctx.files, ProgramFile(ctx, kSendJournalFile), &text) != kIoOk) return false;
  size_t at = 0;
  bool headed = false;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!headed) {
      headed = line == kJournalHeading;
      if (!headed) break;
      continue;
    }
    const std::vector<std::string_view> w = Words(line);
    uint64_t a = 0, b = 0;
    if (w.size() == 4 && w[0] == "base" && w[1].size() == 1 && ParseNumber(w[2], &a) &&
        ParseNumber(w[3], &b)) {
      journal->bases.push_back({UpperAZ(w[1][0]), a, b == 1});
    } else if (w.size() == 3 && w[0] == "counts") {
      std::string before, after;
      if (FromHex(w[1], &before) && FromHex(w[2], &after)) {
        journal->before = DecodeDiskSetCounts(before);
        journal->after = DecodeDiskSetCounts(after);
        journal->countsWritten = true;
      }
    } else if (w.size() == 3 && w[0] == "disk" && ParseNumber(w[1], &a) && ParseNumber(w[2], &b) &&
               a >= 1 && a <= uint64_t(kMaxDiskNumber)) {
      journal->disks.push_back({int(a), int64_t(b)});
    }
  }
  return true;
}

void WriteSendJournal(Context& ctx, const SendJournal& journal) {
  std::string text(kJournalHeading);
  text += "\r\n";
  for (const SendJournal::Base& base : journal.bases) {
    text += "base ";
    text += base.drive;
    text += ' ' + std::to_string(base.inode) + (base.kept ? " 1\r\n" : " 0\r\n");
  }
  if (journal.countsWritten) {
    text += "counts " + Hex(EncodeDiskSetCounts(journal.before)) + ' ' +
            Hex(EncodeDiskSetCounts(journal.after)) + "\r\n";
  }
  for (const SendJournal::Disk& disk : journal.disks) {
    text += "disk " + std::to_string(disk.disk) + ' ' + std::to_string(disk.controlSize) + "\r\n";
  }
  const std::string path = ProgramFile(ctx, kSendJournalFile);
  RetryIo(ctx.ui, 'W', path, kCancelExit,
          [&] { return ctx.files->WriteFileAtomically(path, text); });
}

void BeginSendJournal(Context& ctx, SendJournal* journal, int set) {
  *journal = SendJournal();
  // A rotation left by a killed scan is carried out first, so the newest list seen here is the
  // one the scan will rotate.
  FinishDatabaseRotation(*ctx.files, ctx.ui, ctx.programFolder);
  const Settings& s = ctx.settings;
  for (char drive : SourceDriveLetters(std::string_view(s.sourceDrives, sizeof s.sourceDrives))) {
    SendJournal::Base base;
    base.drive = drive;
    EntryInfo info;
    if (ctx.files->Stat(ProgramFile(ctx, GenerationName(drive, 0)), &info) == kIoOk) {
      base.inode = info.inode;
    }
    const std::string kept = KeptList(ctx, drive);
    ctx.files->Remove(kept);
    base.kept = ctx.files->Link(ProgramFile(ctx, GenerationName(drive, set - 1)), kept) == kIoOk;
    journal->bases.push_back(base);
  }
  WriteSendJournal(ctx, *journal);
}

void EndSendJournal(Context& ctx, const SendJournal& journal) {
  ctx.files->Remove(ProgramFile(ctx, kSendJournalFile));
  for (const SendJournal::Base& base : journal.bases) ctx.files->Remove(KeptList(ctx, base.drive));
}

void RestoreSendBaselines(Context& ctx, const SendJournal& journal) {
  FinishDatabaseRotation(*ctx.files, ctx.ui, ctx.programFolder);
  for (const SendJournal::Base& base : journal.bases) {
    const std::string kept = KeptList(ctx, base.drive);
    if (!base.kept) continue;
    const std::string newest = ProgramFile(ctx, GenerationName(base.drive, 0));
    EntryInfo info;
    const uint64_t now = ctx.files->Stat(newest, &info) == kIoOk ? info.inode : 0;
    // The newest list is another file than before the scan: the scan was made the newest set.
    // Its baseline takes its place, so the next scan is compared with it. Carried out again
    // after a kill, the rename finds its list gone, or the newest list back.
    if (now != base.inode) {
      ctx.files->Rename(kept, newest);
    } else {
      ctx.files->Remove(kept);
    }
  }
}

void RepairSendDisks(Context& ctx, SendJournal* journal) {
  if (!journal->countsWritten && journal->disks.empty()) return;
  const char drive = UpperAZ(ctx.settings.transferDrive);
  const std::string countsPath = DiskPath(drive, kCountsFileName);
  bool takeBack = true;     // the set is as the Send left it: take all of it back
  bool countsBack = false;  // the counts on disk 1 are still the Send's
  if (journal->countsWritten) {
    AskForTransferDisk(*ctx.files, ctx.ui, ctx.locks, ctx.settings.transferDrive, 1, false, true);
    DiskSetCounts now;
    bool present = false;
    RetryIo(ctx.ui, 'R', countsPath, kCancelExit,
            [&] { return ReadCountsFile(*ctx.files, countsPath, &now, &present); });
    const std::string nowBytes = EncodeDiskSetCounts(now);
    countsBack = nowBytes == EncodeDiskSetCounts(journal->after);
    takeBack = countsBack || nowBytes == EncodeDiskSetCounts(journal->before);
  }
  SetStatus(ctx.ui, 'm', "Repairing the Transfer Disks of the last Send");
  for (const SendJournal::Disk& disk : journal->disks) {
    AskForTransferDisk(*ctx.files, ctx.ui, ctx.locks, ctx.settings.transferDrive, disk.disk, false,
                       true);
    const std::string reserve = DiskPath(drive, kReserveFileName);
    RetryIo(ctx.ui, 'W', reserve, kCancelExit, [&] {
      const IoStatus s = ctx.files->Remove(reserve);
      return s == kIoNotFound ? kIoOk : s;
    });
    const std::string control = DiskPath(drive, ControlFileName(disk.disk));
    RetryIo(ctx.ui, 'W', control, kCancelExit,
            [&] { return CutControlFile(ctx, control, takeBack ? disk.controlSize : -1); });
    if (takeBack) {
      RemoveSendDataFiles(ctx, drive, *journal);
      PruneCheckFile(*ctx.files, drive, control, {});  // the entries of the records cut off
    }
    RetryIo(ctx.ui, 'W', DiskPath(drive, ""), kCancelExit,
            [&] { return ctx.files->SyncFileSystem(DiskPath(drive, "")); });
  }
  if (countsBack) {
    AskForTransferDisk(*ctx.files, ctx.ui, ctx.locks, ctx.settings.transferDrive, 1, false, true);
    RetryIo(ctx.ui, 'W', countsPath, kCancelExit,
            [&] { return WriteCountsFile(*ctx.files, countsPath, journal->before); });
    RetryIo(ctx.ui, 'W', DiskPath(drive, ""), kCancelExit,
            [&] { return ctx.files->SyncFileSystem(DiskPath(drive, "")); });
  }
  journal->countsWritten = false;
  journal->disks.clear();
  WriteSendJournal(ctx, *journal);
}

}  // namespace px
