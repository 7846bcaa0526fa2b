#include "receive/receive_files.h"

#include <algorithm>

#include "core/context.h"
#include "core/messages.h"
#include "core/status.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "disks/work_group_names.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "receive/apply_record.h"
#include "receive/commit_queue.h"
#include "receive/deletion.h"
#include "receive/receive_journal.h"
#include "receive/record_checks.h"

namespace px {
namespace {

constexpr std::string_view kKeptFileName = "px_control.new";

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
};

// Reads disk 1's counts and sets this computer's to 0. False when nothing is pending here.
bool TakeCounts(Context& ctx, ReceiveRun& run, ReceiveJournal& journal, bool countKnown) {
  SyncWorkGroupNames(ctx, false);
  const std::string path = DiskPath(TransferDrive(ctx), kCountsFileName);
  DiskSetCounts counts;
  bool present = false;
  RetryIo(ctx.ui, 'R', path, kCancelExit,
          [&] { return ReadCountsFile(*ctx.files, path, &counts, &present); });
  const int id = ctx.settings.computerId;
  if (!countKnown) {
    run.myFileCount =
        present && id >= 1 && id <= kWorkGroupSize ? counts.pendingRecords[id - 1] : 0;
    if (run.myFileCount <= 0) {
      if (present) {
        RetryIo(ctx.ui, 'W', path, kCancelNone,
                [&] { return WriteCountsFile(*ctx.files, path, CountsAfterReceive(counts, id)); });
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
            [&] { return WriteCountsFile(*ctx.files, path, CountsAfterReceive(counts, id)); });
  }
  return true;
}

// The disk's records are all read: the records kept for others replace the control file, and
// the data files nobody needs any more go.
void CommitDisk(Context& ctx, ReceiveRun& run, ReceiveJournal& journal, ControlFileWriter& kept) {
  DrainCommits(run.commits);
  RetryIo(ctx.ui, 'W', kept.path(), kCancelExit, [&] { return kept.Close(); });
  // What was received must be on its disks before the disk forgets it.
  for (int i = 0; i < 26; ++i) {
    if (run.touchedDrives & (1u << i)) {
      ctx.files->SyncFileSystem(std::string(1, char('A' + i)) + ":\\");
    }
  }
  run.touchedDrives = 0;
  ctx.files->SyncFileSystem(DiskPath(TransferDrive(ctx), ""));
  journal.Committing(run);
  ctx.files->SyncFileSystem(ctx.programFolder);
  const std::string control = ControlPath(ctx, run.diskNumber);
  RetryIo(ctx.ui, 'W', control, kCancelExit,
          [&] { return ctx.files->Rename(KeptPath(ctx), control); });
  ctx.files->SyncFileSystem(DiskPath(TransferDrive(ctx), ""));
  SweepDataFiles(ctx, run.diskNumber);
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
  ControlFileWriter kept;
  RetryIo(ctx.ui, 'W', KeptPath(ctx), kCancelExit,
          [&] { return kept.Open(*ctx.files, KeptPath(ctx), true); });

  run.kept = &kept;
  run.recordIndex = 0;
  run.damagedRecords = 0;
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

  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    if (s != kIoOk) {
      ReportIoError(ctx.ui, 'R', s, control, kCancelExit);
      continue;
    }
    ApplyControlRecord(ctx, run, journal, line);
    ++run.recordIndex;
  }
  reader.Close();
  run.kept = nullptr;
  if (run.damagedRecords > 0) {
    ShowMessage(ctx.ui, Owner::MainWindow, "",
                std::to_string(run.damagedRecords) + " damaged record(s) in " + control +
                    " were skipped and removed from the disk. The first: " + run.firstDamage + ".",
                "X", "O", 1);
  }
  CommitDisk(ctx, run, journal, kept);
  return true;
}

// A dead Receive had read a disk to its end and was replacing its control file: finish that.
// False when the disk must be read again (another computer wrote to it meanwhile).
bool FinishCommit(Context& ctx, ReceiveRun& run, const JournalState& js) {
  EntryInfo kept;
  if (ctx.files->Stat(KeptPath(ctx), &kept) == kIoOk) {
    EntryInfo control;
    if (ctx.files->Stat(ControlPath(ctx, run.diskNumber), &control) != kIoOk ||
        control.size != js.controlSize || control.lastWrite != js.controlTime) {
      ctx.files->Remove(KeptPath(ctx));
      return false;
    }
    RetryIo(ctx.ui, 'W', ControlPath(ctx, run.diskNumber), kCancelExit,
            [&] { return ctx.files->Rename(KeptPath(ctx), ControlPath(ctx, run.diskNumber)); });
    ctx.files->SyncFileSystem(DiskPath(TransferDrive(ctx), ""));
  }
  SweepDataFiles(ctx, run.diskNumber);
  return true;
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
    if (!AskForTransferDisk(ctx, run.diskNumber, true, run.skippedDisks > 2)) {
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
        ++run.diskNumber;
        continue;
      }
      run.myFileCount = js.diskStartCount;
      run.folder = js.diskStartFolder;
      resume = Resume{true, 0, -2, -2};  // read again, as a changed disk
    }
    if (run.diskNumber == 1 && !countsDone) {
      if (!TakeCounts(ctx, run, journal, js.found)) return;
      countsDone = true;
    }
    if (!openedList) {
      const std::string list = ProgramFile(ctx, "RXexcl.dat");
      RetryIo(ctx.ui, 'R', list, kCancelExit, [&] { return OpenExclusionList(ctx, list); });
      openedList = true;
    }
    if (ReadDisk(ctx, run, journal, resume)) readOne = true;
    resume = Resume();
    DropMissingSplits(ctx, run, journal);
    ++run.diskNumber;
    if (run.diskNumber > kMaxDiskNumber) break;
  }
}

}  // namespace

void SweepDataFiles(Context& ctx, int disk) {
  std::vector<int32_t> named;
  ControlFileReader reader;
  if (reader.Open(*ctx.files, ControlPath(ctx, disk)) != kIoOk) return;
  for (;;) {
    std::string_view line;
    IoStatus s = reader.Next(&line);
    if (s == kIoEndOfFile) break;
    ControlRecord r;
    if (s != kIoOk || ParseControlRecord(line, &r) != nullptr) return;  // keep everything
    if (r.dataNumber >= 0) named.push_back(r.dataNumber);
  }
  reader.Close();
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

void ReceiveFiles(Context& ctx) {
  SetStatus(ctx.ui, 'm', "Preparing to receive files");
  BeginProgress(ctx.ui, 0, 0);
  ReceiveRun run;
  run.myIdChar = RecipientChar(ctx.settings.computerId);
  ReceiveJournal journal(ctx);
  CommitQueue commits(ctx, journal);  // after the journal: its thread writes there to the end
  run.commits = &commits;
  journal.SetBeforeWrite([&commits] { DrainCommits(&commits); });
  const JournalState js = ReadJournal(ctx);
  RunDisks(ctx, run, journal, js);
  DrainCommits(&commits);
  RemoveEmptiedFolders(ctx, run.folderRemovals);
  ReleaseExclusions(ctx);
  CloseReceivedChanges(ctx);
  journal.Finish();
  SetStatus(ctx.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  EndProgress(ctx.ui, false, false);
}

}  // namespace px
