#include "receive/receive_files.h"

#include <algorithm>

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/check_file.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "disks/run_lock.h"
#include "disks/work_group_names.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "receive/apply_record.h"
#include "receive/commit_queue.h"
#include "receive/deletion.h"
#include "receive/receive_journal.h"
#include "receive/record_checks.h"
#include "receive/target_write.h"

namespace px {
namespace {

constexpr std::string_view kKeptFileName = "px_control.new";
constexpr std::string_view kLeftOutListName = "px_leftout.txt";

char TransferDrive(const Context& ctx) { return ctx.settings.transferDrive; }
std::string ControlPath(const Context& ctx, int disk) {
  return DiskPath(TransferDrive(ctx), ControlFileName(disk));
}
std::string KeptPath(const Context& ctx) { return DiskPath(TransferDrive(ctx), kKeptFileName); }

// Where a dead Receive stopped on a disk, to read that disk again.
struct Resume {
  bool active = false;
  int done = 0;  // records already applied
  int64_t controlSize = -1;
  int64_t controlTime = -1;
  // A disk that was applied to its end before (its count then), read again only to blank what
  // still names this computer: its records were counted once already.
  int32_t countAfter = -1;
};

// The counts file is replaced atomically where there is room for the new copy beside the old
// one; a full disk has none, and then the 265 bytes are written over the old ones (the journal
// holds this computer's count already, and the other counts are written as they were read).
IoStatus WriteCounts(Context& ctx, const std::string& path, const DiskSetCounts& counts) {
  IoStatus s = WriteCountsFile(*ctx.files, path, counts);
  if (s != kIoDiskFull) return s;
  std::unique_ptr<File> file;
  if ((s = ctx.files->OpenRegular(path, OpenMode::ReadWrite, &file)) != kIoOk) return s;
  const std::string bytes = EncodeDiskSetCounts(counts);
  s = file->Write(bytes.data(), bytes.size());
  if (s == kIoOk) s = file->Flush();
  IoStatus closed = file->Close();
  return s != kIoOk ? s : closed;
}

// Reads disk 1's counts and sets this computer's to 0. False when nothing is pending here.
bool TakeCounts(Context& ctx, ReceiveRun& run, ReceiveJournal& journal, bool countKnown) {
  SyncWorkGroupNames(ctx, false);
  const std::string path = DiskPath(TransferDrive(ctx), kCountsFileName);
  DiskSetCounts counts;
  bool present = false;
  RetryIo(ctx.ui, 'R', path, kCancelExit,
          [&] { return ReadCountsFile(*ctx.files, path, &counts, &present); });
  const int id = ctx.settings.computerId;
  if (id < 1 || id > kWorkGroupSize) {
    ShowMessage(ctx.ui, Owner::MainWindow, "",
                "This computer has no Computer ID in the Work Group, so there are no files to "
                "transfer to it. Set its ID in Setup > Preferences.",
                "i", "O", 1);
    run.nothingDone = true;
    return false;
  }
  if (!countKnown) {
    run.myFileCount =
        present && id >= 1 && id <= kWorkGroupSize ? counts.pendingRecords[id - 1] : 0;
    if (run.myFileCount <= 0) {
      if (present) {
        RetryIo(ctx.ui, 'W', path, kCancelNone,
                [&] { return WriteCounts(ctx, path, CountsAfterReceive(counts, id)); });
      }
      ShowMessage(ctx.ui, Owner::MainWindow, "", "There are no files to transfer to this computer.",
                  "i", "O", 1);
      return false;
    }
    // Noted before the count on the disk goes: from now on only the journal holds it.
    journal.Begin(run.myFileCount);
  }
  if (present) {
    RetryIo(ctx.ui, 'W', path, kCancelNone,
            [&] { return WriteCounts(ctx, path, CountsAfterReceive(counts, id)); });
  }
  return true;
}

// A record that no computer needs any more: every character of its recipients is blank.
bool NobodyNeeds(const ControlRecord& r) {
  return r.recipients.find_first_not_of(' ') == std::string_view::npos;
}

// Blanks this computer's character in the records of the disk it applied. Each is a one-byte
// write into the file as it is, so it needs no room on the disk, and the file is whole at every
// moment for any computer that reads it: a record names this computer or it does not.
IoStatus WriteBlanks(Context& ctx, const std::string& control, std::vector<int64_t>& offsets) {
  std::sort(offsets.begin(), offsets.end());
  std::unique_ptr<File> file;
  if (IoStatus s = ctx.files->OpenRegular(control, OpenMode::ReadWrite, &file)) return s;
  for (int64_t offset : offsets) {
    if (IoStatus s = file->WriteAt(offset, " ", 1)) {
      file->Close();
      return s;
    }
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
void CompactControlFile(Context& ctx, int disk) {
  const std::string control = ControlPath(ctx, disk);
  ctx.files->Remove(KeptPath(ctx));  // left by a Receive that died here; it takes room
  bool unneeded = false, needed = false;
  ControlFileReader reader;
  if (reader.Open(*ctx.files, control) != kIoOk) return;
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
    if (ctx.files->OpenRegular(control, OpenMode::CreateTruncate, &file) == kIoOk) file->Close();
    ctx.files->SyncFileSystem(DiskPath(TransferDrive(ctx), ""));
    return;
  }
  ControlFileWriter kept;
  IoStatus s = kept.Open(*ctx.files, KeptPath(ctx), true);
  if (s == kIoOk) s = reader.Open(*ctx.files, control);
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
    ctx.files->SyncFileSystem(DiskPath(TransferDrive(ctx), ""));
    s = ctx.files->Rename(KeptPath(ctx), control);
  }
  if (s != kIoOk) {
    kept.Close();
    ctx.files->Remove(KeptPath(ctx));
  }
  ctx.files->SyncFileSystem(DiskPath(TransferDrive(ctx), ""));
}

// What any Receive may do to a disk whose records it has dealt with: the data files nobody
// needs go first (they hold the room the rest needs), then the records nobody needs.
void TidyDisk(Context& ctx, int disk, const std::vector<int32_t>& keep = {}) {
  SweepDataFiles(ctx, disk, keep);
  PruneCheckFile(*ctx.files, TransferDrive(ctx), ControlPath(ctx, disk), keep);
  CompactControlFile(ctx, disk);
}

// Blanks at `offsets` of the disk's control file, then tidies the disk. A disk taken out and
// not put back when asked for is left as it is: the journal's "C" line finishes it next time.
void BlankAndTidy(Context& ctx, ReceiveRun& run, std::vector<int64_t>& offsets) {
  const std::string control = ControlPath(ctx, run.diskNumber);
  for (IoStatus s; (s = WriteBlanks(ctx, control, offsets)) != kIoOk;) {
    DiskCheck disk = CheckTransferDisk(ctx, run);
    if (disk == DiskCheck::kGone) return;
    if (disk == DiskCheck::kInDrive) ReportIoError(ctx.ui, 'W', s, control, kCancelExit);
  }
  ctx.files->SyncFileSystem(DiskPath(TransferDrive(ctx), ""));
  TidyDisk(ctx, run.diskNumber, run.keptData);
}

// The disk's records are all applied: this computer's character goes from each record that
// names it, and the disk is tidied. Until the journal's "C" line the disk's control file is as
// the Send left it; from that line on a Receive that died is finished by FinishCommit.
void CommitDisk(Context& ctx, ReceiveRun& run, ReceiveJournal& journal) {
  DrainCommits(run.commits);
  // What was received must be on its disks before the disk forgets it.
  for (int i = 0; i < 26; ++i) {
    if (run.touchedDrives & (1u << i)) {
      ctx.files->SyncFileSystem(std::string(1, char('A' + i)) + ":\\");
    }
  }
  run.touchedDrives = 0;
  journal.Committing(run);
  ctx.files->SyncFileSystem(ctx.programFolder);
  BlankAndTidy(ctx, run, run.blanks);
  run.blanks.clear();
}

// Opens the control file again after the disk came back, past the lines already read.
IoStatus ReopenAt(Context& ctx, ControlFileReader& reader, const std::string& control, int lines) {
  reader.Close();
  if (IoStatus s = reader.Open(*ctx.files, control)) return s;
  for (int i = 0; i < lines; ++i) {
    std::string_view line;
    if (IoStatus s = reader.Next(&line)) return s == kIoEndOfFile ? kIoReadError : s;
  }
  return kIoOk;
}

// Records of the disk that could not be used: one box for the disk, and one entry in the list
// of what this Receive left out.
void TellRefused(Context& ctx, ReceiveRun& run, const std::string& control) {
  std::string text;
  if (run.damagedRecords > 0) {
    text = std::to_string(run.damagedRecords) + " damaged record(s) in " + control +
           " were skipped and left on the disk as they are. The first: " + run.firstDamage + ".";
  }
  if (run.refusedRecords > 0) {
    if (!text.empty()) text += "\r\r";
    text += std::to_string(run.refusedRecords) + " record(s) in " + control +
            " were skipped and left on the disk for the other computers. The first names an "
            "invalid folder, file or data file:\r\r" +
            run.firstRefused;
  }
  if (text.empty()) return;
  ShowMessage(ctx.ui, Owner::MainWindow, "", text, "X", "O", 1);
  run.leftOut.push_back(std::to_string(run.damagedRecords + run.refusedRecords) + " record(s) of " +
                        control + " that could not be used");
}

// One disk, from its first record to its commit. False when the user skipped it.
bool ReadDisk(Context& ctx, ReceiveRun& run, ReceiveJournal& journal, const Resume& resume) {
  const std::string control = ControlPath(ctx, run.diskNumber);
  EntryInfo info;
  for (;;) {
    IoStatus s = ctx.files->Stat(control, &info);
    if (s == kIoOk && (info.attributes & (kAttrSystem | kAttrFolder))) s = kIoAccessDenied;
    if (s == kIoOk) {
      ProgressDisk(ctx.ui, run.diskNumber);
      break;
    }
    if (ReportIoError(ctx.ui, 'R', s == kIoNotFound ? kIoNotFound : s, control, kCancelSkipDisk) ==
        0) {
      return false;
    }
  }
  ControlFileReader reader;
  if (RetryIo(ctx.ui, 'R', control, kCancelSkipDisk,
              [&] { return reader.Open(*ctx.files, control); }) != kIoOk) {
    return false;
  }
  // Without a readable check file the disk's files are received as they always were.
  if (ReadDiskChecks(*ctx.files, TransferDrive(ctx), &run.checks) != kIoOk) run.checks.Clear();
  run.keptData.clear();
  run.blanks.clear();
  run.recordIndex = 0;
  run.damagedRecords = 0;
  run.refusedRecords = 0;
  run.dataFolderChecked = false;
  run.lastCheckedFolder.clear();
  run.replayUntil = 0;
  run.checkInFlight = false;
  run.fallback = false;
  if (!resume.active) {
    journal.DiskBegun(run, info.size, info.lastWrite);
  } else if (resume.controlSize == info.size && resume.controlTime == info.lastWrite) {
    run.replayUntil = resume.done;
    run.checkInFlight = true;
  } else {
    // Another computer changed the disk since: record numbers no longer tell what was done,
    // but a file already here with the record's size and time is not received twice.
    run.fallback = true;
  }

  // A stop or a disk taken out ends the reading between two records: what was applied is in
  // the journal, the disk is as it was, and the next Receive carries on from here.
  while (!run.diskGone && !(run.stopped = StopRequested(ctx.ui))) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk) {
      DiskCheck disk = CheckTransferDisk(ctx, run);
      if (disk == DiskCheck::kGone) break;
      if (disk == DiskCheck::kInDrive) ReportIoError(ctx.ui, 'R', s, control, kCancelExit);
      RetryIo(ctx.ui, 'R', control, kCancelExit,
              [&] { return ReopenAt(ctx, reader, control, run.recordIndex); });
      continue;
    }
    run.lineOffset = reader.LineOffset();
    ApplyControlRecord(ctx, run, journal, line);
    ++run.recordIndex;
  }
  reader.Close();
  TellRefused(ctx, run, control);
  if (resume.countAfter >= 0) run.myFileCount = resume.countAfter;
  if (run.diskGone || run.stopped) {
    DrainCommits(run.commits);
    return true;
  }
  CommitDisk(ctx, run, journal);
  return true;
}

// A dead Receive had applied a disk to its end and was blanking its character there: finish
// that. Blanking leaves the file's size as it was; a file of another size was rewritten by
// another computer meanwhile and is read again instead (false).
bool FinishCommit(Context& ctx, ReceiveRun& run, const JournalState& js) {
  const std::string control = ControlPath(ctx, run.diskNumber);
  EntryInfo info;
  if (ctx.files->Stat(control, &info) != kIoOk || info.size != js.controlSize) return false;
  std::vector<int64_t> offsets;
  ControlFileReader reader;
  if (reader.Open(*ctx.files, control) != kIoOk) return false;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk) return false;
    size_t at = OwnCharacterAt(TrimRight(line), run.myIdChar);
    if (at != std::string_view::npos) offsets.push_back(reader.LineOffset() + int64_t(at));
  }
  reader.Close();
  BlankAndTidy(ctx, run, offsets);
  return true;
}

// What every Receive does at its end, also one the user ended early.
void FinishRun(Context& ctx, ReceiveRun& run, ReceiveJournal& journal) {
  DrainCommits(run.commits);
  RemoveEmptiedFolders(ctx, run.folderRemovals);
  ReleaseExclusions(ctx);
  CloseReceivedChanges(ctx);
  journal.Finish();
}

// The list of what a Receive left out, in the program folder; a Receive that left nothing out
// removes an old one.
void WriteLeftOutList(Context& ctx, const ReceiveRun& run) {
  const std::string path = ProgramFile(ctx, kLeftOutListName);
  if (run.leftOut.empty()) {
    ctx.files->Remove(path);
    return;
  }
  std::string text;
  for (const std::string& item : run.leftOut) text += item + "\r\n";
  RetryIo(ctx.ui, 'W', path, kCancelNone,
          [&] { return ctx.files->WriteFileAtomically(path, text); });
  ShowMessage(ctx.ui, Owner::MainWindow, "",
              std::to_string(run.leftOut.size()) +
                  " item(s) were not received. Their list is in the file " + path + ".",
              "!", "O", 1);
}

// The user ended the program at a disk prompt.
void EndAtPrompt(Context& ctx, ReceiveRun& run, ReceiveJournal& journal) {
  for (PendingSplit& split : run.splits) {
    if (split.ended) continue;
    run.leftOut.push_back(split.write.target);
    DropTargetWrite(ctx, &split.write);
  }
  run.splits.clear();
  if (run.myFileCount > 0) {
    run.leftOut.push_back(std::to_string(run.myFileCount) +
                          " record(s) that the counts on disk 1 promised on Transfer Disk # " +
                          std::to_string(run.diskNumber) + " or after");
  }
  FinishRun(ctx, run, journal);
  WriteLeftOutList(ctx, run);
}

void RunDisks(Context& ctx, ReceiveRun& run, ReceiveJournal& journal, const JournalState& js) {
  bool countsDone = false;  // disk 1's counts are taken (or disk 1 was skipped)
  bool readOne = false;     // at least one control file was read to its end
  Resume resume;
  bool finishCommit = false;
  if (js.found) {
    countsDone = js.disk > 0;
    readOne = js.disk > 0;
    run.myFileCount = js.count;
    run.skippedDisks = js.skipped;
    run.folder = js.folder;
    run.splits = js.splits;
    run.folderRemovals = js.folderRemovals;
    run.diskNumber = std::max(js.disk, 1);
    if (js.committed) {
      finishCommit = true;
    } else if (js.disk > 0) {
      run.myFileCount = js.diskStartCount;
      run.folder = js.diskStartFolder;
      resume = Resume{true, js.done, js.controlSize, js.controlTime};
    }
  }
  bool openedList = false;
  while (!countsDone || !readOne || run.myFileCount > 0 || !run.splits.empty() || finishCommit) {
    bool inDrive = false;
    try {
      inDrive = AskForTransferDisk(ctx, run.diskNumber, true, run.skippedDisks > 2);
    } catch (const ProgramExit&) {
      // Ended at a prompt between two disks: nothing is half done there, so the run ends
      // whole, and the next Receive starts afresh from the counts on disk 1 instead of asking
      // again for a disk that may not exist. A disk the dead run had begun is another matter:
      // it exists, and the journal keeps the place on it.
      if (!resume.active && !finishCommit) EndAtPrompt(ctx, run, journal);
      throw;
    }
    if (!inDrive) {
      run.leftOut.push_back("Transfer Disk # " + std::to_string(run.diskNumber) +
                            " (skipped, not read)");
      ++run.skippedDisks;
      DropMissingSplits(ctx, run, journal);
      if (run.diskNumber == 1 && !countsDone) {
        journal.Begin(0);
        countsDone = true;
      }
      resume = Resume();
      finishCommit = false;
      ++run.diskNumber;
      continue;
    }
    if (finishCommit) {
      finishCommit = false;
      if (FinishCommit(ctx, run, js)) {
        if (run.diskGone) return;
        ++run.diskNumber;
        continue;
      }
      run.myFileCount = js.diskStartCount;
      run.folder = js.diskStartFolder;
      resume = Resume{true, 0, -2, -2, js.count};  // read again, as a changed disk
    }
    if (run.diskNumber == 1 && !countsDone) {
      if (!TakeCounts(ctx, run, journal, js.found)) return;
      countsDone = true;
    }
    if (!openedList) {
      const std::string list = ProgramFile(ctx, kReceiveListFile);
      RetryIo(ctx.ui, 'R', list, kCancelExit, [&] { return OpenExclusionList(ctx, list); });
      openedList = true;
    }
    if (ReadDisk(ctx, run, journal, resume)) readOne = true;
    if (run.diskGone || run.stopped) return;
    resume = Resume();
    DropMissingSplits(ctx, run, journal);
    ++run.diskNumber;
    if (run.diskNumber > kMaxDiskNumber) break;
  }
}

}  // namespace

void SweepDataFiles(Context& ctx, int disk, const std::vector<int32_t>& keep) {
  std::vector<int32_t> named;
  ControlFileReader reader;
  if (reader.Open(*ctx.files, ControlPath(ctx, disk)) != kIoOk) return;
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

  const std::string data = DiskPath(TransferDrive(ctx), kDataFolderName);
  EntryInfo info;
  if (ctx.files->Stat(data, &info) != kIoOk || !(info.attributes & kAttrFolder) ||
      (info.attributes & kAttrSystem)) {
    return;
  }
  // Removed by their host paths: names of digits have no case to fold.
  std::string host;
  if (ctx.files->Resolve(data, &host) != kIoOk) return;
  std::unique_ptr<DirectoryReader> dir;
  if (ctx.files->OpenDirectory(host, &dir) != kIoOk) return;
  std::vector<int32_t> unneeded;
  RawEntry entry;
  while (dir->Next(&entry)) {
    if (!IsDataFileName(entry.name)) continue;
    int32_t number = 0;
    for (char c : entry.name) number = number * 10 + (c - '0');
    if (!std::binary_search(named.begin(), named.end(), number)) unneeded.push_back(number);
  }
  dir.reset();
  host += '/';
  const size_t folderLength = host.size();
  for (int32_t number : unneeded) {
    host.resize(folderLength);
    host += DataFileName(number);
    ctx.files->Remove(host);
  }
}

RunOutcome ReceiveFiles(Context& ctx) {
  const RunLock lock(ctx);  // one Send or Receive at a time (disks/run_lock.h)
  if (!lock.taken()) return RunOutcome::NothingDone;
  SetStatus(ctx.ui, 'm', "Preparing to receive files");
  BeginProgress(ctx.ui, 0, 0);
  ReceiveRun run;
  run.myIdChar = RecipientChar(ctx.settings.computerId);
  ReceiveJournal journal(ctx);
  CommitQueue commits(ctx, journal);  // after the journal: its thread writes there to the end
  run.commits = &commits;
  commits.leftOut = &run.leftOut;
  journal.SetBeforeWrite([&commits] { DrainCommits(&commits); });
  const JournalState js = ReadJournal(ctx);
  RunDisks(ctx, run, journal, js);
  if (run.diskGone || run.stopped) {
    // The journal stays: the next Receive carries on at this disk.
    DrainCommits(&commits);
    ReleaseExclusions(ctx);
    CloseReceivedChanges(ctx);
    const std::string disk = "Transfer Disk # " + std::to_string(run.diskNumber);
    if (run.diskGone) {
      run.leftOut.push_back("the rest of " + disk +
                            " (taken out) and the disks after it: the next Receive brings them in");
    }
    WriteLeftOutList(ctx, run);
    SetStatus(ctx.ui, 'm',
              run.stopped ? "STOPPED. The next Receive brings in the rest"
                          : "NOT FINISHED: " + disk +
                                " was taken out. The next Receive brings in "
                                "the rest");
    EndProgress(ctx.ui, false, true);
    return run.stopped ? RunOutcome::Stopped : RunOutcome::LeftOut;
  }
  FinishRun(ctx, run, journal);
  WriteLeftOutList(ctx, run);
  SetStatus(ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  EndProgress(ctx.ui, false, false);
  if (run.nothingDone) return RunOutcome::NothingDone;
  if (run.failedChecks > 0) return RunOutcome::Failed;
  return run.leftOut.empty() ? RunOutcome::Done : RunOutcome::LeftOut;
}

}  // namespace px
