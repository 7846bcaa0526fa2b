/*
 * Reads a Transfer Disk set disk by disk under a run lock and changes nothing on it. VerifyDiskSet
 * asks for each disk in turn. CheckDisk reads that disk's check file and control file line by
 * line, CheckRecord parses each record and counts the computers it names, and CheckFileRecord
 * opens the data file behind each created or updated file and feeds a checksum. One Verify value
 * carries the state from disk to disk: the faults, the per-computer record counts and the split
 * files whose pieces still wait for the next disk. The walk stops when disk 1's counts are met and
 * no split waits, at kMaxDiskNumber, or when a disk is not put in. Leftover splits and count
 * mismatches then become faults, and the report box lists them.
 */
#include "receive/verify_set.h"

#include <array>
#include <memory>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "disks/run_lock.h"
#include "receive/receive_setup.h"

namespace px {
namespace {

// One read buffer of 262144 bytes, allocated once per run in Verify and reused by every HashFile
// call.
constexpr size_t kHashBuffer = 1 << 18;

// A file whose next piece lies on the next disk.
struct OpenSplit {
  int32_t dataNumber = 0;
  std::string key;  // columns 5-33 of its records
  std::string name;
  // The disk that holds the newest piece. CheckDisk drops every split whose lastDisk is below the
  // disk just read.
  int lastDisk = 0;
  int64_t bytes = 0;  // in the pieces so far
  // Carries the digest across the pieces to the final record. It is reset to null once a piece
  // cannot be read, which turns off the checksum comparison for that file.
  std::unique_ptr<DataHasher> hasher;
};

// The state of one run, passed to every helper.
struct Verify {
  explicit Verify(const ReceiveSetup& c) : setup(c), buffer(new char[kHashBuffer]) {}
  ReceiveSetup setup;
  char drive = 'A';
  int disk = 1;
  // Points at the caller's vector. VerifyDiskSet sets it before the first Fault.
  std::vector<std::string>* faults = nullptr;
  std::vector<OpenSplit> splits;
  // Indexed by computer id minus 1. MoreToRead and the final comparison check it against
  // counts.pendingRecords.
  std::array<int64_t, kWorkGroupSize> named{};  // records without "|" naming each computer
  // Replaced by each CheckDisk, so a FileCheck found here belongs to the disk in the drive.
  DiskChecks checks;
  std::unique_ptr<char[]> buffer;
  int64_t records = 0;
  int64_t dataFiles = 0;

  // On disk 3 a fault reads "Transfer Disk # 3: " followed by the text.
  void Fault(const std::string& text) {
    faults->push_back("Transfer Disk # " + std::to_string(disk) + ": " + text);
  }
};

// Opens data file `number` of the disk in the drive and hashes its first `size` bytes into
// `hasher` (when given). False after noting the fault; `bytesOnDisk` gets the file's size.
bool ReadDataFile(Verify& v, int32_t number, int64_t size, DataHasher* hasher,
                  const std::string& name, int64_t* bytesOnDisk) {
  const std::string path = DataFilePath(v.drive, number);
  std::unique_ptr<File> file;
  EntryInfo info;
  IoStatus s = v.setup.files.OpenRegular(path, OpenMode::Read, &file, &info);
  if (s != kIoOk) {
    v.Fault("the data file " + DataFileName(number) + " of " + name +
            (s == kIoNotFound ? " is missing" : " cannot be read: " + IoStatusReason(s)));
    return false;
  }
  // Counted as soon as the file opens, even when the size check or the hashing below then fails.
  ++v.dataFiles;
  *bytesOnDisk = info.size;
  // Only a short file is a fault here. A longer one passes, and the caller compares `bytesOnDisk`
  // with the size itself where that matters.
  if (info.size < size) {
    v.Fault("the data file " + DataFileName(number) + " of " + name + " holds " +
            std::to_string(info.size) + " bytes where " + std::to_string(size) + " were written");
    return false;
  }
  if (hasher && (s = HashFile(*file, size, *hasher, v.buffer.get(), kHashBuffer)) != kIoOk) {
    v.Fault("the data file " + DataFileName(number) + " of " + name +
            " cannot be read: " + IoStatusReason(s));
    return false;
  }
  return true;
}

// A created or updated file's record: its data file, its piece of a split, its checksum.
void CheckFileRecord(Verify& v, const ControlRecord& r) {
  const std::string name = "\"" + std::string(r.name) + "\"";
  // The split this record continues: same data number and key, its last piece on the disk
  // before.
  OpenSplit* split = nullptr;
  // Keeps the last match when several open splits share the data number and key.
  for (OpenSplit& s : v.splits) {
    if (s.dataNumber == r.dataNumber && s.key == r.splitKey) split = &s;
  }
  // CheckDisk keeps only splits continued on the disk just read, so a surviving split has lastDisk
  // equal to disk - 1 or to disk. This fault therefore fires when a second piece of one file
  // appears on the same disk.
  if (split && split->lastDisk != v.disk - 1) {
    v.Fault("a piece of " + name + " follows its piece on Transfer Disk # " +
            std::to_string(split->lastDisk) + ": the pieces do not join");
  }
  // Only the record that completes a file looks up its checksum. Pieces just feed the hasher.
  const FileCheck* check = r.isPiece ? nullptr : FindFileCheck(v.checks, r);
  if (r.isPiece) {
    if (!split) {
      // A new split starts on this disk with 0 bytes and a fresh hasher.
      v.splits.push_back(OpenSplit{r.dataNumber, std::string(r.splitKey), name, v.disk, 0,
                                   std::make_unique<DataHasher>()});
      split = &v.splits.back();
    }
    split->lastDisk = v.disk;
    int64_t onDisk = 0;
    // A piece of no bytes may have no data file at all.
    if (r.pieceBytes > 0 &&
        !ReadDataFile(v, r.dataNumber, r.pieceBytes, split->hasher.get(), name, &onDisk)) {
      // Without the hasher the final record skips the checksum comparison, because the digest
      // would miss this piece.
      split->hasher.reset();
    }
    // Added even when the read failed, so the final record still expects the right remainder.
    split->bytes += r.pieceBytes;
    return;
  }
  const int64_t before = split ? split->bytes : 0;
  // The last data file holds what the pieces did not. For example, r.size 1000 after pieces of 600
  // means 400 bytes are expected.
  const int64_t size = r.size - before;
  DataHasher whole;
  DataHasher* hasher = split ? split->hasher.get() : &whole;
  int64_t onDisk = 0;
  // A negative size skips the read. Without a check entry the hasher is null, so only the size is
  // checked.
  bool read =
      size >= 0 && ReadDataFile(v, r.dataNumber, size, check ? hasher : nullptr, name, &onDisk);
  if (size < 0) v.Fault("the pieces of " + name + " hold more bytes than the file has");
  // The final data file must hold exactly `size` bytes, not just at least that many.
  if (read && onDisk != size) {
    v.Fault("the data file " + DataFileName(r.dataNumber) + " of " + name + " holds " +
            std::to_string(onDisk) + " bytes where " + std::to_string(size) + " were written");
  } else if (read && check && hasher && hasher->Digest() != check->checksum) {
    v.Fault("the data of " + name + " does not match the checksum its Send took");
  }
  // The completing record closes the split. The vector index is recovered from the pointer.
  if (split) v.splits.erase(v.splits.begin() + (split - v.splits.data()));
}

void CheckRecord(Verify& v, std::string_view line, int lineNumber) {
  ControlRecord r;
  // A damaged line counts neither in `records` nor in `named`.
  if (const char* damage = ParseControlRecord(line, &r)) {
    v.Fault(ControlFileName(v.disk) + " line " + std::to_string(lineNumber) +
            " is damaged: " + damage);
    return;
  }
  ++v.records;
  // Pieces are left out, so a split file counts once for each computer it names.
  if (!r.isPiece) {
    for (int id = 1; id <= kWorkGroupSize; ++id) {
      if (RecordNamesRecipient(r, id)) ++v.named[size_t(id - 1)];
    }
  }
  // Only created or updated files with at least one non-blank recipient character have their data
  // checked.
  if ((r.kind == RecordKind::Created || r.kind == RecordKind::Updated) &&
      r.recipients.find_first_not_of(' ') != std::string_view::npos) {
    CheckFileRecord(v, r);
  }
}

// The disk in the drive: its check file and its records.
void CheckDisk(Verify& v) {
  SetStatus(v.setup.ui, 'm', "Checking Transfer Disk # " + std::to_string(v.disk));
  // On a read failure the checks are cleared, so no entry left over from the previous disk is
  // applied to this one.
  if (IoStatus s = ReadDiskChecks(v.setup.files, v.drive, &v.checks)) {
    v.Fault(std::string(kCheckFileName) + " cannot be read: " + IoStatusReason(s));
    v.checks.Clear();
  }
  if (v.checks.damagedLines > 0) {
    v.Fault(std::to_string(v.checks.damagedLines) + " damaged line(s) in " +
            std::string(kCheckFileName) + ", the first: " + v.checks.firstDamage);
  }
  const std::string control = DiskPath(v.drive, ControlFileName(v.disk));
  if (!FileExists(v.setup.files, control)) {
    v.Fault(ControlFileName(v.disk) + " is missing");
    return;
  }
  ControlFileReader reader;
  if (IoStatus s = reader.Open(v.setup.files, control)) {
    v.Fault(ControlFileName(v.disk) + " cannot be read: " + IoStatusReason(s));
    return;
  }
  int lineNumber = 0;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk) {
      v.Fault(ControlFileName(v.disk) + " cannot be read: " + IoStatusReason(s));
      break;
    }
    // Counted before blank lines are skipped, so reported line numbers match the file.
    ++lineNumber;
    line = TrimRight(line);
    if (!line.empty()) CheckRecord(v, line, lineNumber);
    // Lets the UI process its messages between records on a long control file.
    PumpMessages(v.setup.ui);
  }
  reader.Close();
  // A split file goes on on the very next disk.
  for (const OpenSplit& s : v.splits) {
    if (s.lastDisk < v.disk) {
      v.Fault("the piece of " + s.name + " on Transfer Disk # " + std::to_string(s.lastDisk) +
              " has no continuation here");
    }
  }
  std::erase_if(v.splits, [&](const OpenSplit& s) { return s.lastDisk < v.disk; });
}

// True while the counts promise records the disks read so far do not hold, or a split waits.
bool MoreToRead(const Verify& v, const DiskSetCounts& counts) {
  // An open split needs the next disk whatever the counts say.
  if (!v.splits.empty()) return true;
  for (int id = 1; id <= kWorkGroupSize; ++id) {
    if (counts.pendingRecords[size_t(id - 1)] > v.named[size_t(id - 1)]) return true;
  }
  return false;
}

bool DiskInDrive(Verify& v) {
  // No prompt when the drive's marker already shows the expected disk number.
  if (FindDiskMarker(v.setup.files, v.drive) == v.disk) return true;
  return AskForTransferDisk(v.setup.files, v.setup.ui, v.setup.locks,
                            v.setup.settings.transferDrive, v.disk, true, false);
}

void ShowReport(Verify& v, int disks) {
  const std::string read = std::to_string(disks) + " disk(s), " + std::to_string(v.records) +
                           " record(s), " + std::to_string(v.dataFiles) + " data file(s)";
  // With no faults only the totals are shown, with the "i" icon.
  if (v.faults->empty()) {
    ShowMessage(v.setup.ui, Owner::MainWindow, "",
                "The Transfer Disk set is sound: " + read + " checked.", "i", "O", 1);
    return;
  }
  std::string text = "The Transfer Disk set has " + std::to_string(v.faults->size()) +
                     " fault(s) (" + read + " read):";
  // The fault lines are joined with "\r", one per line of the box.
  for (const std::string& fault : *v.faults) text += "\r" + fault;
  ShowMessage(v.setup.ui, Owner::MainWindow, "", text, "X", "O", 1);
}

}  // namespace

RunOutcome VerifyDiskSet(const ReceiveSetup& setup, std::vector<std::string>* faults) {
  // Cleared, so the result reflects only this run.
  faults->clear();
  const RunLock lock(setup.ui, setup.locks,
                     setup.programFolder);  // no Send or Receive changes the set meanwhile
  if (!lock.taken()) return RunOutcome::NothingDone;
  Verify v(setup);
  v.faults = faults;
  v.drive = UpperAZ(setup.settings.transferDrive);
  // Disk 1 not put in ends the run with no report.
  if (!DiskInDrive(v)) return RunOutcome::NothingDone;

  DiskSetCounts counts;
  bool present = false;
  const std::string countsPath = DiskPath(v.drive, kCountsFileName);
  // A missing or unreadable counts file is a fault but does not stop the check of the disks.
  if (IoStatus s = ReadCountsFile(setup.files, countsPath, &counts, &present)) {
    v.Fault(std::string(kCountsFileName) + " cannot be read: " + IoStatusReason(s));
  } else if (!present) {
    v.Fault(std::string(kCountsFileName) + " is missing");
  }
  int disks = 0;
  for (;;) {
    CheckDisk(v);
    ++disks;
    // Also stops at kMaxDiskNumber even while records or a split are still owed.
    if (!MoreToRead(v, counts) || v.disk >= kMaxDiskNumber) break;
    ++v.disk;
    // The refusal is recorded against the disk number that was asked for, and the walk ends there.
    if (!DiskInDrive(v)) {
      v.Fault("not put in, so not checked");
      break;
    }
  }
  // These faults carry no disk prefix, because the text already names the disk of the piece.
  for (const OpenSplit& s : v.splits) {
    faults->push_back("the piece of " + s.name + " on Transfer Disk # " +
                      std::to_string(s.lastDisk) + " has no continuation");
  }
  for (int id = 1; id <= kWorkGroupSize; ++id) {
    const int64_t promised = counts.pendingRecords[size_t(id - 1)];
    // The comparison is exact, so surplus records are faults too: promised 5, read 6.
    if (promised != v.named[size_t(id - 1)]) {
      faults->push_back(std::string(kCountsFileName) + " promises " + std::to_string(promised) +
                        " record(s) to Computer ID " + std::to_string(id) +
                        ", the disks read hold " + std::to_string(v.named[size_t(id - 1)]));
    }
  }
  SetStatus(setup.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  ShowReport(v, disks);
  // The verdict rests only on whether any fault line was recorded.
  return faults->empty() ? RunOutcome::Done : RunOutcome::Failed;
}

}  // namespace px
