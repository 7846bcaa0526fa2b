/*
 * Keeps a small text journal for an unfinished Send and uses it to undo what that Send left
 * behind. BeginSendJournal records the newest list's inode per Source Drive and hard-links the
 * baseline list under a second name before the scan. The counts and disk lines, once filled in,
 * are written the same way, each change rewriting the whole file through WriteSendJournal. On the
 * next Send, ReadSendJournal loads the file, RestoreSendBaselines puts kept baselines back before
 * the scan, and RepairSendDisks cuts control files, removes data files and restores the counts.
 * EndSendJournal deletes the journal and then the kept lists once a Send completes.
 */
#include "transfer/send_journal.h"

#include <memory>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/list_format.h"
#include "transfer/send_setup.h"

namespace px {

namespace {

constexpr std::string_view kJournalHeading = "Paxtrel Send journal 1";

std::string Hex(std::string_view bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    // Each byte becomes two lowercase digits, high nibble first; FromHex accepts only lowercase,
    // so this output reads back.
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
      // Only '0'-'9' and 'a'-'f' count as digits, so an uppercase letter fails the whole parse.
      // Example: "3f" gives 3 × 16 + 15 = 63.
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
    // Runs of blanks give no empty words, so "disk  2 5" still splits into three words.
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

bool ParseNumber(std::string_view text, uint64_t* number) {
  // At most 19 digits keeps the value below 10^19, so it never overflows uint64_t; an empty text
  // or any non-digit fails.
  if (text.empty() || text.size() > 19) return false;
  *number = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    *number = *number * 10 + uint64_t(c - '0');
  }
  return true;
}

std::string KeptList(const SendSetup& setup, char drive) {
  return JoinPath(setup.programFolder, std::string(kSendBaseName) + drive);
}

// Whether a data number lies in (from, to], counting modulo 10,000,000.
bool GivenOutBetween(int32_t number, int32_t from, int32_t to) {
  // Both differences are taken modulo the number space, so a range that wraps still works.
  // Example: from 9,999,998 to 2 gives span 4; number 1 gives offset 3 (inside), while 9,999,998
  // gives offset 0 and is left out, as it was given out before the Send.
  const int64_t span = (int64_t(to) - from + kDataNumberModulus) % kDataNumberModulus;
  const int64_t offset = (int64_t(number) - from + kDataNumberModulus) % kDataNumberModulus;
  return offset >= 1 && offset <= span;
}

// Removes the data files on the disk in the drive whose numbers the journal's Send gave out.
void RemoveSendDataFiles(const SendSetup& setup, char drive, const SendJournal& journal) {
  std::unique_ptr<DirectoryReader> reader;
  if (setup.files.OpenDirectory(DiskPath(drive, kDataFolderName), &reader) != kIoOk) return;
  std::vector<std::string> names;
  RawEntry entry;
  while (reader->Next(&entry)) {
    // Only seven-character names can be data numbers; the number is accumulated for every name,
    // but only names made entirely of digits are used.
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
  // The reader is closed before removing, so the folder is not changed while it is being listed.
  reader.reset();
  for (const std::string& name : names) {
    const std::string path = DiskPath(drive, std::string(kDataFolderName) + "\\" + name);
    RetryIo(setup.ui, 'W', path, kCancelExit, [&] {
      const IoStatus s = setup.files.Remove(path);
      // A file already gone, as in a repeated repair, counts as removed.
      return s == kIoNotFound ? kIoOk : s;
    });
  }
}

// Cuts a control file to `size` bytes, or when `size` is negative, to its last whole line.
IoStatus CutControlFile(const SendSetup& setup, const std::string& path, int64_t size) {
  EntryInfo info;
  IoStatus s = setup.files.Stat(path, &info);
  if (s == kIoNotFound) return kIoOk;
  if (s != kIoOk) return s;
  if (size < 0) {
    std::string text;
    if ((s = ReadWholeFile(setup.files, path, &text)) != kIoOk) return s;
    const size_t lineEnd = text.rfind('\n');
    // Example: "a\r\nb" has its last newline at index 2, so size becomes 3 and the partial line
    // "b" is dropped; text with no newline cuts to 0 bytes.
    size = lineEnd == std::string::npos ? 0 : int64_t(lineEnd + 1);
  }
  // A file already at or below the size is left alone, so a repeated cut does nothing.
  if (info.size <= size) return kIoOk;
  std::unique_ptr<File> file;
  if ((s = setup.files.OpenRegular(path, OpenMode::ReadWrite, &file)) != kIoOk) return s;
  s = file->Truncate(size);
  // Flushed before closing; the first error from truncate or flush takes precedence over a close
  // error.
  if (s == kIoOk) s = file->Flush();
  const IoStatus closed = file->Close();
  return s != kIoOk ? s : closed;
}

}  // namespace

bool ReadSendJournal(const SendSetup& setup, SendJournal* journal) {
  *journal = SendJournal();
  std::string text;
  // An absent or unreadable file is reported as no journal.
  if (ReadWholeFile(setup.files, JoinPath(setup.programFolder, kSendJournalFile), &text) != kIoOk)
    return false;
  size_t at = 0;
  bool headed = false;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string_view line(text.data() + at, end - at);
    at = end + 1;
    // Lines are written with CR LF, so the CR is dropped; lines ending in a bare LF read the same.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!headed) {
      // The first line must be the heading; otherwise reading stops with the journal empty, and
      // true is still returned.
      headed = line == kJournalHeading;
      if (!headed) break;
      continue;
    }
    const std::vector<std::string_view> w = Words(line);
    uint64_t a = 0, b = 0;
    // Lines of unknown shape or with bad numbers are skipped rather than failing the read.
    if (w.size() == 4 && w[0] == "base" && w[1].size() == 1 && ParseNumber(w[2], &a) &&
        ParseNumber(w[3], &b)) {
      // The drive letter is uppercased; kept is true only for the value 1.
      journal->bases.push_back({UpperAZ(w[1][0]), a, b == 1});
    } else if (w.size() == 3 && w[0] == "counts") {
      std::string before, after;
      // Both fields must parse before either is stored; otherwise countsWritten stays false.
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

void WriteSendJournal(const SendSetup& setup, const SendJournal& journal) {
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
  const std::string path = JoinPath(setup.programFolder, kSendJournalFile);
  RetryIo(setup.ui, 'W', path, kCancelExit,
          [&] { return setup.files.WriteFileAtomically(path, text); });
}

void BeginSendJournal(const SendSetup& setup, SendJournal* journal, int set) {
  *journal = SendJournal();
  // A rotation left by a killed scan is carried out first, so the newest list seen here is the
  // one the scan will rotate.
  FinishDatabaseRotation(setup.files, setup.ui, setup.programFolder);
  const Settings& s = setup.settings;
  for (char drive : SourceDriveLetters(std::string_view(s.sourceDrives, sizeof s.sourceDrives))) {
    SendJournal::Base base;
    base.drive = drive;
    EntryInfo info;
    // If the newest list cannot be found, inode stays 0, which RestoreSendBaselines later compares
    // against.
    if (setup.files.Stat(JoinPath(setup.programFolder, GenerationName(drive, 0)), &info) == kIoOk) {
      base.inode = info.inode;
    }
    const std::string kept = KeptList(setup, drive);
    // Any kept list left behind is removed first so Link can make a fresh one; its result is
    // ignored, as absence is the usual case.
    setup.files.Remove(kept);
    // Set n's baseline is generation n - 1: set 1 uses generation 0, the newest list. kept is
    // false when the link fails, as when that generation does not exist.
    base.kept = setup.files.Link(JoinPath(setup.programFolder, GenerationName(drive, set - 1)),
                                 kept) == kIoOk;
    journal->bases.push_back(base);
  }
  // Written before the scan, so a kill at any later point still finds the kept lists recorded.
  WriteSendJournal(setup, *journal);
}

void EndSendJournal(const SendSetup& setup, const SendJournal& journal) {
  // The journal goes first: if the run stops between the steps, a leftover kept list has no
  // journal naming it, and the next BeginSendJournal removes it.
  setup.files.Remove(JoinPath(setup.programFolder, kSendJournalFile));
  for (const SendJournal::Base& base : journal.bases)
    setup.files.Remove(KeptList(setup, base.drive));
}

void RestoreSendBaselines(const SendSetup& setup, const SendJournal& journal) {
  // A half-done rotation is finished first, so generation 0 is the list the scan left.
  FinishDatabaseRotation(setup.files, setup.ui, setup.programFolder);
  for (const SendJournal::Base& base : journal.bases) {
    const std::string kept = KeptList(setup, base.drive);
    if (!base.kept) continue;
    const std::string newest = JoinPath(setup.programFolder, GenerationName(base.drive, 0));
    EntryInfo info;
    // A missing newest list reads as inode 0, which differs from any nonzero recorded inode and so
    // brings the baseline back.
    const uint64_t now = setup.files.Stat(newest, &info) == kIoOk ? info.inode : 0;
    // The newest list is another file than before the scan: the scan was made the newest set.
    // Its baseline takes its place, so the next scan is compared with it. Carried out again
    // after a kill, the rename finds its list gone, or the newest list back.
    if (now != base.inode) {
      setup.files.Rename(kept, newest);
    } else {
      // The same file as before the scan: no rotation happened, the baseline is already in place,
      // and only the extra name is dropped.
      setup.files.Remove(kept);
    }
  }
}

void RepairSendDisks(const SendSetup& setup, SendJournal* journal) {
  // No counts and no disks in the journal: the Send never wrote to the set.
  if (!journal->countsWritten && journal->disks.empty()) return;
  const char drive = UpperAZ(setup.settings.transferDrive);
  const std::string countsPath = DiskPath(drive, kCountsFileName);
  bool takeBack = true;     // the set is as the Send left it: take all of it back
  bool countsBack = false;  // the counts on disk 1 are still the Send's
  if (journal->countsWritten) {
    AskForTransferDisk(setup.files, setup.ui, setup.locks, setup.settings.transferDrive, 1, false,
                       true);
    DiskSetCounts now;
    bool present = false;
    RetryIo(setup.ui, 'R', countsPath, kCancelExit,
            [&] { return ReadCountsFile(setup.files, countsPath, &now, &present); });
    const std::string nowBytes = EncodeDiskSetCounts(now);
    countsBack = nowBytes == EncodeDiskSetCounts(journal->after);
    // Counts equal to those read before the Send mean disk 1 was never rewritten, so the set is
    // still the Send's alone; any other counts mean another computer wrote since, and its records
    // stay.
    takeBack = countsBack || nowBytes == EncodeDiskSetCounts(journal->before);
  }
  SetStatus(setup.ui, 'm', "Repairing the Transfer Disks of the last Send");
  for (const SendJournal::Disk& disk : journal->disks) {
    AskForTransferDisk(setup.files, setup.ui, setup.locks, setup.settings.transferDrive, disk.disk,
                       false, true);
    const std::string reserve = DiskPath(drive, kReserveFileName);
    // The reserve file is removed on every listed disk, whichever case holds.
    RetryIo(setup.ui, 'W', reserve, kCancelExit, [&] {
      const IoStatus s = setup.files.Remove(reserve);
      return s == kIoNotFound ? kIoOk : s;
    });
    const std::string control = DiskPath(drive, ControlFileName(disk.disk));
    RetryIo(setup.ui, 'W', control, kCancelExit,
            [&] { return CutControlFile(setup, control, takeBack ? disk.controlSize : -1); });
    if (takeBack) {
      // Data files and check-file entries are removed only on take-back.
      RemoveSendDataFiles(setup, drive, *journal);
      PruneCheckFile(setup.files, drive, control, {});  // the entries of the records cut off
    }
    // Each disk's file system is synced before the next disk is asked for.
    RetryIo(setup.ui, 'W', DiskPath(drive, ""), kCancelExit,
            [&] { return setup.files.SyncFileSystem(DiskPath(drive, "")); });
  }
  // The counts go back last, after every disk: if the repair stops earlier, disk 1 still holds the
  // Send's counts, and the next attempt takes everything back again.
  if (countsBack) {
    AskForTransferDisk(setup.files, setup.ui, setup.locks, setup.settings.transferDrive, 1, false,
                       true);
    RetryIo(setup.ui, 'W', countsPath, kCancelExit,
            [&] { return WriteCountsFile(setup.files, countsPath, journal->before); });
    RetryIo(setup.ui, 'W', DiskPath(drive, ""), kCancelExit,
            [&] { return setup.files.SyncFileSystem(DiskPath(drive, "")); });
  }
  // Cleared and rewritten so a finished repair is not repeated; the bases stay for
  // RestoreSendBaselines and EndSendJournal.
  journal->countsWritten = false;
  journal->disks.clear();
  WriteSendJournal(setup, *journal);
}

}  // namespace px
