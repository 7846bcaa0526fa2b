#include "receive/apply_record.h"

#include <algorithm>
#include <charconv>
#include <memory>
#include <string>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "platform/files.h"
#include "receive/checked_file.h"
#include "receive/commit_queue.h"
#include "receive/confirmations.h"
#include "receive/deletion.h"
#include "receive/receive_setup.h"
#include "receive/record_checks.h"
#include "receive/target_folder.h"
#include "receive/target_write.h"
#include "scan/database_sets.h"
#include "scan/list_format.h"

namespace px {
namespace {

constexpr size_t kCopyBuffer = 1 << 18;

void ShowFileBox(const ReceiveSetup& setup, std::string_view text, std::string_view path) {
  std::string whole(text);
  whole += "\r\r";
  whole += path;
  ShowMessage(setup.ui, Owner::MainWindow, "", whole, "X", "O", 1);
}

// A record that cannot be used here (damaged, or naming what this computer must not write):
// never followed, counted, and told once per disk (receive_files.cc).
void RefuseRecord(ReceiveRun& run, std::string_view record) {
  if (run.disk.refusedRecords++ == 0) run.disk.firstRefused = std::string(record.substr(0, 300));
}

// A file that this Receive did not bring in, for the list at its end.
void LeaveOut(ReceiveRun& run, const std::string& target) { run.leftOut.push_back(target); }

bool DriveKnown(const ReceiveSetup& setup, char letter) {
  return setup.files.Drives()[letter].type != ' ';
}

// Opens a data file of the disk, refusing links: DATA and the file must be what they seem.
// Once DATA is checked, its files are opened by their host path: a name of digits has no case
// to fold, so the lookup of the drive-letter path would only cost another walk of the path.
IoStatus OpenDataFile(const ReceiveSetup& setup, ReceiveRun& run, const std::string& source,
                      int32_t dataNumber, std::unique_ptr<File>* file) {
  if (!run.disk.dataFolderChecked) {
    EntryInfo info;
    const std::string folder = source.substr(0, source.rfind('\\'));
    if (IoStatus s = setup.files.Stat(folder, &info)) return s;
    if (!(info.attributes & kAttrFolder) || (info.attributes & kAttrSystem)) {
      return kIoAccessDenied;
    }
    if (IoStatus s = setup.files.Resolve(folder, &run.disk.dataFolderHost)) return s;
    // Held open, its files are opened by their names alone; else by their paths.
    std::unique_ptr<Folder> held;
    if (setup.files.OpenFolder(run.disk.dataFolderHost, &held) != kIoOk) held.reset();
    run.disk.dataFolder = std::move(held);
    run.disk.dataFolderChecked = true;
  }
  if (run.disk.dataFolder) {
    return run.disk.dataFolder->OpenRegular(DataFileName(dataNumber).c_str(), file,
                                            &run.disk.dataFileInfo);
  }
  std::string& host = run.disk.dataFileHost;
  host.assign(run.disk.dataFolderHost);
  host += '/';
  host += DataFileName(dataNumber);
  return setup.files.OpenRegular(host, OpenMode::Read, file, &run.disk.dataFileInfo);
}

enum class CopyResult { kFileDone, kPieceEnded, kCancelled, kDiskGone };

// Copies this disk's piece of the file (at most `pieceLimit` bytes, -1 for no limit) to the
// end of `w`. Errors are offered for Retry, which copies the piece again from its start. With
// `keep` the bytes are read into it instead, for the naming thread to write (the file counts
// them as written, and its checksum takes them).
CopyResult CopyPiece(const ReceiveSetup& setup, ReceiveRun& run, TargetWrite& w, int32_t dataNumber,
                     int64_t pieceLimit, std::string* keep = nullptr) {
  const std::string source = DataFilePath(setup.settings.transferDrive, dataNumber);
  const int64_t start = w.written;
  if (run.buffer.size() < kCopyBuffer) run.buffer.resize(kCopyBuffer);
  for (;;) {
    std::unique_ptr<File> in;
    IoStatus s = OpenDataFile(setup, run, source, dataNumber, &in);
    if (s != kIoOk) {
      DiskCheck disk = CheckTransferDisk(setup, run);
      if (disk == DiskCheck::kGone) return CopyResult::kDiskGone;
      if (disk == DiskCheck::kPutBack) continue;
      if (ReportIoError(setup.ui, 'R', s, source, kCancelSkipFile) == 0)
        return CopyResult::kCancelled;
      continue;
    }
    if (w.written != start && (s = RewindTargetWrite(&w, start)) != kIoOk) {
      if (ReportIoError(setup.ui, 'W', s, w.target, kCancelSkipFile) == 0) {
        return CopyResult::kCancelled;
      }
      continue;
    }
    if (pieceLimit < 0 && w.checked && !DataFileFits(setup, run, w)) return CopyResult::kCancelled;
    int64_t pieceLeft = pieceLimit < 0 ? INT64_MAX : pieceLimit;
    char failedKind = 0;
    if (keep) keep->clear();
    // Until the kernel cannot copy these two files, or a copy fails; never while a checksum
    // needs the bytes.
    bool inKernel = !w.hasher && !keep;
    while (s == kIoOk && w.written < w.size && pieceLeft > 0) {
      size_t chunk =
          size_t(std::min<int64_t>({pieceLeft, w.size - w.written, int64_t(run.buffer.size())}));
      if (inKernel) {
        // As cp does where the disk and the target share a filesystem. A failure is not told
        // as read or write here: the chunk is copied again by reading and writing, which tells.
        IoStatus copied = kIoOk;
        const int64_t before = w.written;
        if (CopyIntoTarget(&w, *in, int64_t(chunk), &copied)) {
          if (copied == kIoOk) {
            ProgressBytes(setup.ui, int64_t(chunk));
            PumpMessages(setup.ui);
            pieceLeft -= int64_t(chunk);
            continue;
          }
          if ((s = in->Seek(before - start)) != kIoOk) {
            failedKind = 'R';
            break;
          }
          if ((s = RewindTargetWrite(&w, before)) != kIoOk) {
            failedKind = 'W';
            break;
          }
        }
        inKernel = false;
      }
      char* into = run.buffer.data();
      if (keep) {
        keep->resize(keep->size() + chunk);
        into = keep->data() + keep->size() - chunk;
      }
      size_t got = 0;
      while (got < chunk) {
        size_t n = 0;
        s = in->Read(into + got, chunk - got, &n);
        if (s == kIoOk && n == 0) s = kIoEndOfFileInRead;
        if (s != kIoOk) break;
        got += n;
      }
      if (s != kIoOk) {
        failedKind = 'R';
        break;
      }
      PumpMessages(setup.ui);
      if (keep) {
        CountWritten(&w, into, chunk);
      } else if ((s = WriteTarget(&w, into, chunk)) != kIoOk) {
        failedKind = 'W';
        break;
      }
      pieceLeft -= int64_t(chunk);
      ProgressBytes(setup.ui, int64_t(chunk));
    }
    in->Close();
    if (s == kIoOk) return w.written >= w.size ? CopyResult::kFileDone : CopyResult::kPieceEnded;
    DiskCheck disk = failedKind == 'R' ? CheckTransferDisk(setup, run) : DiskCheck::kInDrive;
    if (disk == DiskCheck::kGone) return CopyResult::kDiskGone;
    if (disk == DiskCheck::kPutBack) continue;
    if (ReportIoError(setup.ui, failedKind, s, failedKind == 'R' ? source : w.target,
                      kCancelSkipFile) == 0) {
      return CopyResult::kCancelled;
    }
  }
}

// The rename of a received file over its target on this thread, with the Trash before it.
void CommitHere(const ReceiveSetup& setup, ReceiveRun& run, TargetWrite& w) {
  if (!ReplacedFileMayGo(setup, w)) {
    DropTargetWrite(setup, &w);  // the user's choice: not a file left out
    return;
  }
  // Noted first: an entry for a file that a crash then kept from arriving does no harm, a
  // received file without one would be sent back.
  AppendReceivedChange(ReceivedChangesOf(setup), w.target, w.time, w.size);
  if (RetryIo(setup.ui, 'W', w.target, kCancelSkipFile,
              [&] { return CommitTargetWrite(setup, &w); }) != kIoOk) {
    LeaveOut(run, w.target);
    DropTargetWrite(setup, &w);
  }
}

// The last step of a received file: the old file to the Recycle Bin when so set, the
// received-changes entry, and the rename over the target. True when the file went to the
// commit queue, which notes the record as done in the journal; `folder`: the making of its
// folder, queued before it; `bytes`: the file's bytes, read but not written (CopyPiece).
bool FinishFile(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal, TargetWrite& w,
                std::shared_ptr<QueuedFolder> folder = nullptr, std::string&& bytes = {}) {
  if (!ReceivedFileMatches(setup, run, w)) {
    LeaveOut(run, w.target);
    DropTargetWrite(setup, &w);
    return false;
  }
  if (CanQueueCommit(w)) {
    w.hasher.reset();  // checked: the next file takes it (TakeFileCheck)
    journal.QueueCommit(std::move(w), run.disk.recordIndex, std::move(folder), std::move(bytes));
    return true;
  }
  journal.InOrder([&] { CommitHere(setup, run, w); });
  return false;
}

// The pending split that record continues: same data number, same columns 5 to 33, its last
// piece on the disk before. While a disk is read again after a crash, a split that already
// took its piece from this disk (or ended on it) matches too, to bring back its folder.
int FindSplit(const ReceiveRun& run, int32_t dataNumber, std::string_view key, bool again) {
  for (size_t i = 0; i < run.splits.size(); ++i) {
    const PendingSplit& s = run.splits[i];
    if (s.dataNumber != dataNumber || s.key != key) continue;
    if (s.lastDisk == run.diskNumber - 1 && !s.ended) return int(i);
    if (again && s.lastDisk == run.diskNumber) return int(i);
  }
  return -1;
}

void SplitMissingBox(const ReceiveSetup& setup, const PendingSplit& s) {
  ShowFileBox(setup,
              s.write.keepBits >= 0
                  ? "Split file data missing. The file below was not updated and keeps its old "
                    "contents:"
                  : "Split file data missing. The file below was not created:",
              s.write.target);
}

void ContinueSplit(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal, int index,
                   const ControlRecord& r) {
  PendingSplit& split = run.splits[size_t(index)];
  TargetWrite& w = split.write;
  SetStatus(setup.ui, 'm', (w.keepBits >= 0 ? "UPDATING: " : "CREATING: ") + w.target);
  CopyResult result = CopyResult::kCancelled;
  if (ResumeTargetWrite(setup, &w) != kIoOk) {
    SplitMissingBox(setup, split);  // its first pieces are gone from this computer
  } else {
    TakeFileCheck(run, r, &w);
    result = CopyPiece(setup, run, w, r.dataNumber, r.isPiece ? r.pieceBytes : -1);
  }
  switch (result) {
    case CopyResult::kCancelled:
      LeaveOut(run, w.target);
      DropTargetWrite(setup, &w);
      break;
    case CopyResult::kDiskGone:
      SuspendTargetWrite(&w);  // the journal still has it as it was after its last disk
      return;
    case CopyResult::kPieceEnded:
      split.lastDisk = run.diskNumber;
      SuspendTargetWrite(&w);
      journal.SplitNow(run.disk.recordIndex, split);
      return;
    case CopyResult::kFileDone:
      FinishFile(setup, run, journal,
                 w);  // a file written in pieces has a name all along: never queued
      break;
  }
  journal.SplitEnded(run.disk.recordIndex, split.dataNumber);
  run.splits.erase(run.splits.begin() + index);
}

// True when the file about to be replaced holds a version made here that no Send has taken
// away: this computer's last Send listed it otherwise (or not at all), and no Receive wrote it.
// Without a database for its drive nothing can be told, and the file is not held back.
bool ChangedHere(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                 const std::string& destination, const std::string& hostTarget,
                 const FileFacts& mine, const FileFacts& incoming) {
  if (mine.size == incoming.size && SameLocalTime(mine.time, incoming.time)) return false;
  const char drive = UpperAZ(destination[0]);
  // An unfinished Send has its scan in the newest set already; its baseline is what was sent.
  // No Send runs while this Receive does, so which of the two it is is found once per drive.
  std::string& list = run.baselineLists[size_t(drive - 'A')];
  if (list.empty()) {
    list = JoinPath(setup.programFolder, std::string(kSendBaseName) + drive);
    if (!FileExists(setup.files, list))
      list = JoinPath(setup.programFolder, GenerationName(drive, 0));
  }
  const std::string_view name = std::string_view(hostTarget).substr(hostTarget.rfind('/') + 1);
  const DatabaseAnswer known =
      CompareWithListed(setup.files, run.database, list, destination, name, mine.size, mine.time);
  if (known == DatabaseAnswer::NoDatabase || known == DatabaseAnswer::Same) return false;
  // The received-changes list must hold every file received so far.
  return !journal.InOrder([&] {
    return IsReceivedChange(ReceivedChangesOf(setup), destination + std::string(name), mine.time);
  });
}

// A created or updated file: whether it is created or updated depends only on whether the
// target exists now. True when the journal is seen to elsewhere: a split file left waiting (the
// journal was told) or a file handed to the commit queue.
bool ReceiveFile(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                 const ControlRecord& r, const std::string& destination,
                 const std::string& target) {
  ProgressFile(setup.ui, target);
  if (!PrepareTargetFolder(setup, run, journal, target)) {
    LeaveOut(run, target);
    return false;
  }
  std::string hostTarget;
  EntryInfo info;
  bool exists = false;
  if (ResolveTarget(setup, run, journal, destination, r.name, r.kind == RecordKind::Updated,
                    &hostTarget, &info, &exists) != kIoOk) {
    LeaveOut(run, target);
    return false;
  }
  if (exists && (info.attributes & (kAttrSystem | kAttrFolder))) {
    ShowFileBox(setup,
                "A folder, symbolic link or special file stands where the file below belongs. "
                "It is left as it is and the file is skipped:",
                target);
    LeaveOut(run, target);
    return false;
  }
  // After a crash, the first file after the last record noted as done may have arrived all the
  // same: the records between write no journal line (folders, records for others or left out).
  const bool maybeDone = run.disk.fallback || run.disk.checkInFlight;
  run.disk.checkInFlight = false;
  const LocalTime arrivedTime = ReceivedLocalTime(run, r);
  if (exists && maybeDone && info.size == r.size &&
      SameLocalTime(info.lastWriteLocal, arrivedTime)) {
    // It arrived before the crash.
    journal.InOrder(
        [&] { AppendReceivedChange(ReceivedChangesOf(setup), target, arrivedTime, r.size); });
    return false;
  }

  TargetWrite w;
  std::shared_ptr<QueuedFolder> queued;  // the making of its folder, still to come
  bool begun = false;
  w.target = target;
  w.hostTarget = hostTarget;
  w.size = r.size;
  w.time = r.time;
  TakeFileCheck(run, r, &w);
  if (exists) {
    SetStatus(setup.ui, 'm', "UPDATING: " + target);
    FileFacts existing{info.size, info.lastWriteLocal, info.attributes};
    const FileFacts incoming{r.size, w.time, 0};
    // A question waits until every file before it is in place, as it would on one thread: a
    // Receive killed while it asks leaves no more undone than that.
    if (UpdateAsks(setup.settings, existing, incoming)) journal.InOrder([] {});
    if (!ConfirmProtectedUpdate(setup.ui, target, existing)) return false;
    if (ChangedHere(setup, run, journal, destination, hostTarget, existing, incoming)) {
      if (!ConfirmConflict(setup.ui, target, existing, incoming, false)) return false;
      w.oldToTrash = true;
    } else if (!ConfirmNewerFile(setup.ui, setup.settings, target, existing, incoming)) {
      return false;
    }
    w.keepBits = info.permissions;
  } else {
    SetStatus(setup.ui, 'm', "CREATING: " + target);
    queued = QueuedFolderOf(run, target);
    if (queued && !r.isPiece && (w.folder = CreationFolder(setup, run)) &&
        BeginTargetWrite(setup, hostTarget, r.dataNumber, true, &w) == kIoOk && w.unnamed) {
      begun = true;  // to be linked into its folder once that is made
    } else if (queued) {
      // A file written under its temporary name needs its folder now.
      DropTargetWrite(setup, &w);
      queued.reset();
      if (!WaitForFolder(setup, run, journal, target)) {
        LeaveOut(run, target);
        return false;
      }
    }
  }
  // A file in one piece is written without a name, new or not: nothing is left behind by a
  // crash, and its last steps can be taken on the second thread.
  if (!begun && !r.isPiece) {
    if (!run.folders.hostFolderTried) {
      run.folders.hostFolderTried = true;
      std::unique_ptr<Folder> held;
      if (setup.files.OpenFolder(run.folders.resolvedHostFolder, &held) == kIoOk) {
        run.folders.hostFolder = std::move(held);
      }
    }
    w.folder = run.folders.hostFolder;
  }
  if (!begun && RetryIo(setup.ui, 'W', target, kCancelSkipFile, [&] {
                  return BeginTargetWrite(setup, hostTarget, r.dataNumber, !r.isPiece, &w);
                }) != kIoOk) {
    LeaveOut(run, target);
    return false;
  }
  run.touchedDrives |= 1u << (UpperAZ(target[0]) - 'A');
  // A small new file is read whole and written by the naming thread.
  std::string bytes;
  const bool handOver = CanQueueCommit(w) && !r.isPiece && r.size <= kHandOverBytes;
  if (handOver) bytes = journal.TakeBuffer();
  switch (CopyPiece(setup, run, w, r.dataNumber, r.isPiece ? r.pieceBytes : -1,
                    handOver ? &bytes : nullptr)) {
    case CopyResult::kCancelled:
      LeaveOut(run, target);
      DropTargetWrite(setup, &w);
      return false;
    case CopyResult::kDiskGone:
      DropTargetWrite(setup, &w);
      return true;  // not done: the next Receive reads this record again
    case CopyResult::kPieceEnded: {
      SuspendTargetWrite(&w);
      PendingSplit split;
      split.dataNumber = r.dataNumber;
      split.key = std::string(r.splitKey);
      split.lastDisk = run.diskNumber;
      split.folder = run.folder;
      split.write = std::move(w);
      journal.SplitNow(run.disk.recordIndex, split);
      run.splits.push_back(std::move(split));
      return true;
    }
    case CopyResult::kFileDone:
      return FinishFile(setup, run, journal, w, std::move(queued), std::move(bytes));
  }
  return false;
}

// A folder record: the folder that the file records after it go to.
void EnterFolder(ReceiveRun& run, const ControlRecord& r, std::string_view record, bool replaying) {
  run.folder.folderAnswer = ' ';
  if (!IsSafeFolderPath(r.folderPath)) {
    run.folder.currentFolder.clear();
    run.folder.currentDrive = ' ';
    if (!replaying) RefuseRecord(run, record);
    return;
  }
  run.folder.currentDrive = UpperAZ(r.folderPath[0]);
  run.folder.currentFolder = std::string(r.folderPath);
  if (run.folder.currentFolder.back() != '\\') run.folder.currentFolder += '\\';
}

// A new empty folder of the Send (its disk's check file lists it): made where the files of that
// folder would go.
void MakeNewFolder(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal) {
  if (run.folder.currentDrive == ' ') return;
  std::string mapped;
  if (QueryExclusions(setup.exclusions, run.folder.currentFolder, kNewFolderProbe, &mapped) !=
      MatchInclude)
    return;
  const std::string& folder = mapped.empty() ? run.folder.currentFolder : mapped;
  if (!DriveKnown(setup, folder[0])) return;
  run.touchedDrives |= 1u << (UpperAZ(folder[0]) - 'A');
  if (!PrepareTargetFolder(setup, run, journal, folder) ||
      (QueuedFolderOf(run, folder) && !WaitForFolder(setup, run, journal, folder))) {
    LeaveOut(run, folder);
    return;
  }
  // Noted without a time (no file has one of all zeros), so the next Send does not send it back.
  journal.InOrder([&] {
    AppendReceivedChange(ReceivedChangesOf(setup),
                         std::string_view(folder).substr(0, folder.size() - 1), LocalTime{});
  });
}

// Deletions, folder removals, created and updated files of the current folder.
void ApplyFileRecord(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                     const ControlRecord& r, std::string_view record) {
  const bool removal = r.kind == RecordKind::FolderRemoval;
  if (!removal && !IsSafeFileName(r.name)) {
    RefuseRecord(run, record);
    return;
  }
  std::string mapped;
  const std::string_view name = removal ? kNewFolderProbe : r.name;
  if (QueryExclusions(setup.exclusions, run.folder.currentFolder, name, &mapped) != MatchInclude)
    return;
  const std::string& destination = mapped.empty() ? run.folder.currentFolder : mapped;
  if (!DriveKnown(setup, destination[0])) {
    RefuseRecord(run, record);
    return;
  }
  if (removal) {
    if (QueueFolderRemoval(setup.ui, setup.settings, destination, &run.folderRemovals)) {
      journal.FolderQueued(run.disk.recordIndex, run.folderRemovals.back());
    } else {
      journal.RecordDone(run.disk.recordIndex);
    }
    return;
  }
  const std::string target = destination + std::string(r.name);
  if (r.kind == RecordKind::Deletion) {
    // The file may be one received a moment ago and still being named: then it must be in place
    // before it is looked at.
    if (journal.Queued(target)) journal.InOrder([] {});
    // A folder that is a link on this computer is not followed, so nothing is deleted there.
    DeletionPlan plan;
    char& answer = run.folder.folderAnswer;
    if (!TargetFolderIsReal(setup, run, target) ||
        !LookAtDeletedFile(setup, target, FileFacts{r.size, r.time, 0}, answer, &plan)) {
      journal.RecordDone(run.disk.recordIndex);
      return;
    }
    // As for an update, a question waits until every file before it is in place.
    if (DeletionAsks(setup.settings, plan, answer)) journal.InOrder([] {});
    if (!AskAboutDeletion(setup, plan, &answer)) {
      journal.RecordDone(run.disk.recordIndex);
      return;
    }
    journal.QueueDeletion(std::move(plan), run.disk.recordIndex);
    return;
  }
  if (!ReceiveFile(setup, run, journal, r, destination, target)) {
    journal.RecordDone(run.disk.recordIndex);
  }
}

}  // namespace

size_t OwnCharacterAt(std::string_view line, char idChar) {
  size_t last = line.rfind('*');
  if (last == std::string_view::npos || last == 0) return std::string_view::npos;
  size_t first = line.rfind('*', last - 1);
  if (first == std::string_view::npos) return std::string_view::npos;
  size_t at = line.substr(first + 1, last - first - 1).rfind(idChar);
  return at == std::string_view::npos ? at : first + 1 + at;
}

DiskCheck CheckTransferDisk(const ReceiveSetup& setup, ReceiveRun& run) {
  if (FindDiskMarker(setup.files, setup.settings.transferDrive) == run.diskNumber)
    return DiskCheck::kInDrive;
  if (AskForTransferDisk(setup.files, setup.ui, setup.locks, setup.settings.transferDrive,
                         run.diskNumber, true, false)) {
    run.disk.dataFolderChecked = false;  // it may be mounted elsewhere now
    return DiskCheck::kPutBack;
  }
  run.diskGone = true;
  return DiskCheck::kGone;
}

void ApplyControlRecord(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                        std::string_view record) {
  PumpMessages(setup.ui);
  record = TrimRight(record);
  if (record.empty()) return;
  ControlRecord r;
  if (const char* damage = ParseControlRecord(record, &r)) {
    // Nothing in it can be trusted, so it stays on the disk as it is for the others. Where its
    // recipients can still be found and name this computer, it is dealt with here like any
    // record: counted, and this computer's character blanked.
    if (run.disk.damagedRecords++ == 0) run.disk.firstDamage = damage;
    size_t at = OwnCharacterAt(record, run.myIdChar);
    if (at == std::string_view::npos) return;
    run.disk.blanks.push_back(run.disk.lineOffset + int64_t(at));
    if (record.find('|') == std::string_view::npos) --run.myFileCount;
    return;
  }
  const bool replaying = run.disk.recordIndex < run.disk.replayUntil;
  const bool folder = r.kind == RecordKind::Folder;

  size_t at = r.recipients.rfind(run.myIdChar);
  if (at == std::string_view::npos) {
    if (folder) {
      run.folder.currentFolder.clear();
      run.folder.currentDrive = ' ';
    }
    return;
  }

  // The continuation of a split file brings back the folder context of its own Send.
  int split = -1;
  if (r.dataNumber >= 0) {
    split = FindSplit(run, r.dataNumber, r.splitKey, replaying || run.disk.fallback);
    if (split >= 0) run.folder = run.splits[size_t(split)].folder;
  }

  run.disk.blanks.push_back(run.disk.lineOffset + int64_t(r.recipientsOffset + at));
  if (!r.isPiece) --run.myFileCount;

  switch (r.kind) {
    case RecordKind::Folder:
      EnterFolder(run, r, record, replaying);
      if (!replaying && ListsNewFolder(run.disk.checks, r.folderPath))
        MakeNewFolder(setup, run, journal);
      return;
    case RecordKind::Placeholder:
    case RecordKind::Other:
      return;
    default:
      break;
  }
  if (split >= 0) {
    const PendingSplit& s = run.splits[size_t(split)];
    if (!replaying && !s.ended && s.lastDisk < run.diskNumber) {
      ContinueSplit(setup, run, journal, split, r);
    }
    return;
  }
  if (replaying) return;
  if (run.folder.currentDrive == ' ') return;
  ApplyFileRecord(setup, run, journal, r, record);
}

void DropMissingSplits(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal) {
  for (size_t i = 0; i < run.splits.size();) {
    PendingSplit& s = run.splits[i];
    if (s.ended) {
      run.splits.erase(run.splits.begin() + long(i));
      continue;
    }
    if (s.lastDisk >= run.diskNumber) {
      ++i;
      continue;
    }
    SplitMissingBox(setup, s);
    LeaveOut(run, s.write.target);
    DropTargetWrite(setup, &s.write);
    journal.SplitEnded(-1, s.dataNumber);
    run.splits.erase(run.splits.begin() + long(i));
  }
}

}  // namespace px
