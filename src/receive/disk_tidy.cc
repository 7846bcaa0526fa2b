#include "receive/disk_tidy.h"

#include <algorithm>

#include "core/messages.h"
#include "core/text.h"
#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "disks/layout.h"
#include "receive/apply_record.h"
#include "receive/receive_setup.h"
#include "receive/record_checks.h"

namespace px {
namespace {

constexpr std::string_view kKeptFileName = "px_control.new";

std::string ControlPath(char drive, int disk) { return DiskPath(drive, ControlFileName(disk)); }
std::string KeptPath(char drive) { return DiskPath(drive, kKeptFileName); }

// A record that no computer needs any more: every character of its recipients is blank.
bool NobodyNeeds(const ControlRecord& r) {
  return r.recipients.find_first_not_of(' ') == std::string_view::npos;
}

// Blanks closer together than kBlankGap are written as one span: the bytes between them are read
// and written back as they are, so a page that holds many records is written once, not once for
// each of them. Blanks farther apart are written alone, so that a disk where this computer is
// named in a few records only is not rewritten around them.
constexpr int64_t kBlankGap = 4096;
constexpr int64_t kBlankSpan = 1 << 18;

// Writes the blanks at offsets[first, last) as one span read from the file. False where the file
// ends before the span does (the blanks are then written one by one, as everywhere else).
bool WriteBlankSpan(File& file, const std::vector<int64_t>& offsets, size_t first, size_t last,
                    std::string& span, IoStatus* status) {
  const int64_t start = offsets[first];
  span.resize(size_t(offsets[last - 1] - start + 1));
  if ((*status = file.Seek(start)) != kIoOk) return true;
  for (size_t got = 0; got < span.size();) {
    size_t n = 0;
    if ((*status = file.Read(span.data() + got, span.size() - got, &n)) != kIoOk) return true;
    if (n == 0) return false;
    got += n;
  }
  for (size_t i = first; i < last; ++i) span[size_t(offsets[i] - start)] = ' ';
  *status = file.WriteAt(start, span.data(), span.size());
  return true;
}

// Blanks this computer's character in the records of the disk it applied. No byte but the
// blanks changes, and the file keeps its size, so it needs no room on the disk, and the file is
// whole at every moment for any computer that reads it: a record names this computer or it does
// not.
IoStatus WriteBlanks(FileSystem& files, const std::string& control, std::vector<int64_t>& offsets) {
  std::sort(offsets.begin(), offsets.end());
  std::unique_ptr<File> file;
  if (IoStatus s = files.OpenRegular(control, OpenMode::ReadWrite, &file)) return s;
  std::string span;
  for (size_t i = 0; i < offsets.size();) {
    size_t end = i + 1;
    while (end < offsets.size() && offsets[end] - offsets[end - 1] <= kBlankGap &&
           offsets[end] - offsets[i] < kBlankSpan) {
      ++end;
    }
    IoStatus s = kIoOk;
    if (end - i == 1 || !WriteBlankSpan(*file, offsets, i, end, span, &s)) {
      for (size_t k = i; k < end && s == kIoOk; ++k) s = file->WriteAt(offsets[k], " ", 1);
    }
    if (s != kIoOk) {
      file->Close();
      return s;
    }
    i = end;
  }
  if (IoStatus s = file->Flush()) {
    file->Close();
    return s;
  }
  return file->Close();
}

// Drops the records nobody needs from the control file once there are any: the whole file is
// emptied when none is left, else the rest is written beside it and renamed over it. A disk
// without room for that keeps them (they are whole records that name nobody, so every reader
// passes over them) until a later Receive finds room. Lines that do not parse stay as they are.
void CompactControlFile(FileSystem& files, char drive, int disk) {
  const std::string control = ControlPath(drive, disk);
  files.Remove(KeptPath(drive));  // left by a Receive that died here; it takes room
  bool unneeded = false, needed = false;
  ControlFileReader reader;
  if (reader.Open(files, control) != kIoOk) return;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk || line.size() > kMaxRecordLength) return;  // a line too long stays whole
    line = TrimRight(line);
    if (line.empty()) continue;
    ControlRecord r;
    bool nobody = ParseControlRecord(line, &r) == nullptr && NobodyNeeds(r);
    (nobody ? unneeded : needed) = true;
  }
  reader.Close();
  if (!unneeded) return;
  if (!needed) {
    std::unique_ptr<File> file;
    if (files.OpenRegular(control, OpenMode::CreateTruncate, &file) == kIoOk) file->Close();
    files.SyncFileSystem(DiskPath(drive, ""));
    return;
  }
  ControlFileWriter kept;
  IoStatus s = kept.Open(files, KeptPath(drive), true);
  if (s == kIoOk) s = reader.Open(files, control);
  while (s == kIoOk) {
    std::string_view line;
    if ((s = reader.Next(&line)) != kIoOk) break;
    line = TrimRight(line);
    ControlRecord r;
    if (line.empty() || (ParseControlRecord(line, &r) == nullptr && NobodyNeeds(r))) continue;
    kept.Add(line);
    if (kept.ShouldFlush()) s = kept.Flush();
  }
  reader.Close();
  if (s == kIoEndOfFile) s = kept.Close();
  if (s == kIoOk) {
    files.SyncFileSystem(DiskPath(drive, ""));
    s = files.Rename(KeptPath(drive), control);
  }
  if (s != kIoOk) {
    kept.Close();
    files.Remove(KeptPath(drive));
  }
  files.SyncFileSystem(DiskPath(drive, ""));
}

// What any Receive may do to a disk whose records it has dealt with: the data files nobody
// needs go first (they hold the room the rest needs), then the records nobody needs.
void TidyDisk(FileSystem& files, char drive, int disk, const std::vector<int32_t>& keep) {
  SweepDataFiles(files, drive, disk, keep);
  PruneCheckFile(files, drive, ControlPath(drive, disk), keep);
  CompactControlFile(files, drive, disk);
}

// Blanks at `offsets` of the disk's control file, then tidies the disk. A disk taken out and
// not put back when asked for is left as it is: the journal's "C" line finishes it next time.
void BlankAndTidy(const ReceiveSetup& setup, ReceiveRun& run, std::vector<int64_t>& offsets) {
  const std::string control = ControlPath(setup.settings.transferDrive, run.diskNumber);
  for (IoStatus s; (s = WriteBlanks(setup.files, control, offsets)) != kIoOk;) {
    DiskCheck disk = CheckTransferDisk(setup, run);
    if (disk == DiskCheck::kGone) return;
    if (disk == DiskCheck::kInDrive) ReportIoError(setup.ui, 'W', s, control, kCancelExit);
  }
  const char drive = setup.settings.transferDrive;
  setup.files.SyncFileSystem(DiskPath(drive, ""));
  TidyDisk(setup.files, drive, run.diskNumber, run.disk.keptData);
}

}  // namespace

// The counts file is replaced atomically where there is room for the new copy beside the old
// one; a full disk has none, and then the 265 bytes are written over the old ones (the journal
// holds this computer's count already, and the other counts are written as they were read).
IoStatus WriteCounts(FileSystem& files, const std::string& path, const DiskSetCounts& counts) {
  IoStatus s = WriteCountsFile(files, path, counts);
  if (s != kIoDiskFull) return s;
  std::unique_ptr<File> file;
  if ((s = files.OpenRegular(path, OpenMode::ReadWrite, &file)) != kIoOk) return s;
  const std::string bytes = EncodeDiskSetCounts(counts);
  s = file->Write(bytes.data(), bytes.size());
  if (s == kIoOk) s = file->Flush();
  IoStatus closed = file->Close();
  return s != kIoOk ? s : closed;
}

void SweepDataFiles(FileSystem& files, char drive, int disk, const std::vector<int32_t>& keep) {
  std::vector<int32_t> named;
  ControlFileReader reader;
  if (reader.Open(files, ControlPath(drive, disk)) != kIoOk) return;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    ControlRecord r;
    if (s != kIoOk || ParseControlRecord(line, &r) != nullptr) return;  // keep everything
    if (r.dataNumber >= 0 && !NobodyNeeds(r)) named.push_back(r.dataNumber);
  }
  reader.Close();
  named.insert(named.end(), keep.begin(), keep.end());
  std::sort(named.begin(), named.end());

  const std::string data = DiskPath(drive, kDataFolderName);
  EntryInfo info;
  if (files.Stat(data, &info) != kIoOk || !(info.attributes & kAttrFolder) ||
      (info.attributes & kAttrSystem)) {
    return;
  }
  // Removed by their host paths: names of digits have no case to fold.
  std::string host;
  if (files.Resolve(data, &host) != kIoOk) return;
  std::unique_ptr<DirectoryReader> dir;
  if (files.OpenDirectory(host, &dir) != kIoOk) return;
  // Each unneeded file as its inode number above its data number (seven digits fit in the low
  // kNumberBits), so that sorting puts them in the order of their inodes: a filesystem with an
  // inode table then updates it block after block instead of all over, as rm -r does for a
  // large folder. An inode number too large for the rest only spoils that order.
  constexpr int kNumberBits = 24;
  std::vector<uint64_t> unneeded;
  RawEntry entry;
  while (dir->Next(&entry)) {
    if (!IsDataFileName(entry.name)) continue;
    int32_t number = 0;
    for (char c : entry.name) number = number * 10 + (c - '0');
    if (!std::binary_search(named.begin(), named.end(), number)) {
      unneeded.push_back(entry.inode << kNumberBits | uint64_t(number));
    }
  }
  dir.reset();
  std::vector<int32_t>().swap(named);
  std::sort(unneeded.begin(), unneeded.end());
  // By their names in the folder held open where it can be, else by their paths.
  std::unique_ptr<Folder> folder;
  if (files.OpenFolder(host, &folder) != kIoOk) folder.reset();
  host += '/';
  const size_t folderLength = host.size();
  for (uint64_t key : unneeded) {
    const int32_t number = int32_t(key & ((uint64_t(1) << kNumberBits) - 1));
    if (folder) {
      folder->Remove(DataFileName(number).c_str());
      continue;
    }
    host.resize(folderLength);
    host += DataFileName(number);
    files.Remove(host);
  }
}

// The disk's records are all applied: this computer's character goes from each record that
// names it, and the disk is tidied. Until the journal's "C" line the disk's control file is as
// the Send left it; from that line on a Receive that died is finished by FinishCommit.
void CommitDisk(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal) {
  // What was received must be on its disks before the disk forgets it.
  journal.InOrder([&] {
    for (int i = 0; i < 26; ++i) {
      if (run.touchedDrives & (1u << i)) {
        setup.files.SyncFileSystem(std::string(1, char('A' + i)) + ":\\");
      }
    }
  });
  run.touchedDrives = 0;
  journal.Committing(run);
  setup.files.SyncFileSystem(setup.programFolder);
  BlankAndTidy(setup, run, run.disk.blanks);
  run.disk.blanks.clear();
}

// A dead Receive had applied a disk to its end and was blanking its character there: finish
// that. Blanking leaves the file's size as it was; a file of another size was rewritten by
// another computer meanwhile and is read again instead (false).
bool FinishCommit(const ReceiveSetup& setup, ReceiveRun& run, const JournalState& js) {
  const std::string control = ControlPath(setup.settings.transferDrive, run.diskNumber);
  EntryInfo info;
  if (setup.files.Stat(control, &info) != kIoOk || info.size != js.controlSize) return false;
  std::vector<int64_t> offsets;
  ControlFileReader reader;
  if (reader.Open(setup.files, control) != kIoOk) return false;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk) return false;
    size_t at = OwnCharacterAt(TrimRight(line), run.myIdChar);
    if (at != std::string_view::npos) offsets.push_back(reader.LineOffset() + int64_t(at));
  }
  reader.Close();
  BlankAndTidy(setup, run, offsets);
  return true;
}

}  // namespace px
