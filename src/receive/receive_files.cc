#include "receive/receive_files.h"

#include <algorithm>

#include "core/messages.h"
#include "core/status.h"
#include "core/text.h"
#include "disks/disk_files.h"
#include "disks/disk_prompt.h"
#include "disks/layout.h"
#include "disks/run_lock.h"
#include "disks/work_group_names.h"
#include "lists/exclusions.h"
#include "lists/received_changes.h"
#include "receive/apply_record.h"
#include "receive/deletion.h"
#include "receive/disk_tidy.h"
#include "receive/read_disk.h"
#include "receive/receive_journal.h"
#include "receive/receive_setup.h"
#include "receive/target_write.h"

namespace px {
namespace {

constexpr std::string_view kLeftOutListName = "px_leftout.txt";

// Reads disk 1's counts and sets this computer's to 0. False when nothing is pending here.
bool TakeCounts(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                bool countKnown) {
  SyncWorkGroupNames(setup.files, setup.ui, setup.locks, setup.settings, setup.programFolder,
                     setup.workGroup, false);
  const std::string path = DiskPath(setup.settings.transferDrive, kCountsFileName);
  DiskSetCounts counts;
  bool present = false;
  RetryIo(setup.ui, 'R', path, kCancelExit,
          [&] { return ReadCountsFile(setup.files, path, &counts, &present); });
  const int id = setup.settings.computerId;
  if (id < 1 || id > kWorkGroupSize) {
    ShowMessage(setup.ui, Owner::MainWindow, "",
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
        RetryIo(setup.ui, 'W', path, kCancelNone,
                [&] { return WriteCounts(setup.files, path, CountsAfterReceive(counts, id)); });
      }
      ShowMessage(setup.ui, Owner::MainWindow, "",
                  "There are no files to transfer to this computer.", "i", "O", 1);
      return false;
    }
    // Noted before the count on the disk goes: from now on only the journal holds it.
    journal.Begin(run.myFileCount);
  }
  if (present) {
    RetryIo(setup.ui, 'W', path, kCancelNone,
            [&] { return WriteCounts(setup.files, path, CountsAfterReceive(counts, id)); });
  }
  return true;
}

// What every Receive does at its end, also one the user ended early.
void FinishRun(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal) {
  journal.InOrder([&] {
    RemoveEmptiedFolders(setup.files, setup.ui, run.folderRemovals);
    ReleaseExclusions(setup.exclusions);
    CloseReceivedChanges(ReceivedChangesOf(setup));
  });
  journal.Finish();
}

// The list of what a Receive left out, in the program folder; a Receive that left nothing out
// removes an old one.
void WriteLeftOutList(const ReceiveSetup& setup, const ReceiveRun& run) {
  const std::string path = JoinPath(setup.programFolder, kLeftOutListName);
  if (run.leftOut.empty()) {
    setup.files.Remove(path);
    return;
  }
  std::string text;
  for (const std::string& item : run.leftOut) text += item + "\r\n";
  RetryIo(setup.ui, 'W', path, kCancelNone,
          [&] { return setup.files.WriteFileAtomically(path, text); });
  ShowMessage(setup.ui, Owner::MainWindow, "",
              std::to_string(run.leftOut.size()) +
                  " item(s) were not received. Their list is in the file " + path + ".",
              "!", "O", 1);
}

// The user ended the program at a disk prompt.
void EndAtPrompt(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal) {
  for (PendingSplit& split : run.splits) {
    if (split.ended) continue;
    run.leftOut.push_back(split.write.target);
    DropTargetWrite(setup, &split.write);
  }
  run.splits.clear();
  if (run.myFileCount > 0) {
    run.leftOut.push_back(std::to_string(run.myFileCount) +
                          " record(s) that the counts on disk 1 promised on Transfer Disk # " +
                          std::to_string(run.diskNumber) + " or after");
  }
  FinishRun(setup, run, journal);
  WriteLeftOutList(setup, run);
}

// Where the run stands in the sequence of disks.
struct DiskSequence {
  bool countsDone = false;    // disk 1's counts are taken (or disk 1 was skipped)
  bool readOne = false;       // at least one control file was read to its end
  bool finishCommit = false;  // the dead run's last disk is to be committed, not read
  bool openedList = false;    // the Receive exclusion list is open
  Resume resume;
};

// A journal left by a dead Receive: the run carries on where it stopped.
DiskSequence CarryOn(ReceiveRun& run, const JournalState& js) {
  DiskSequence seq;
  if (!js.found) return seq;
  seq.countsDone = js.disk > 0;
  seq.readOne = js.disk > 0;
  run.myFileCount = js.count;
  run.skippedDisks = js.skipped;
  run.folder = js.folder;
  run.splits = js.splits;
  run.folderRemovals = js.folderRemovals;
  run.diskNumber = std::max(js.disk, 1);
  if (js.committed) {
    seq.finishCommit = true;
  } else if (js.disk > 0) {
    run.myFileCount = js.diskStartCount;
    run.folder = js.diskStartFolder;
    seq.resume = Resume{true, js.done, js.controlSize, js.controlTime};
  }
  return seq;
}

// Asks for disk run.diskNumber. The user ended the program at the prompt: between two disks
// nothing is half done, so the run ends whole, and the next Receive starts afresh from the
// counts on disk 1 instead of asking again for a disk that may not exist. A disk the dead run
// had begun is another matter: it exists, and the journal keeps the place on it.
bool AskForDisk(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                const DiskSequence& seq) {
  try {
    return AskForTransferDisk(setup.files, setup.ui, setup.locks, setup.settings.transferDrive,
                              run.diskNumber, true, run.skippedDisks > 2);
  } catch (const ProgramExit&) {
    if (!seq.resume.active && !seq.finishCommit) EndAtPrompt(setup, run, journal);
    throw;
  }
}

void SkipDisk(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
              DiskSequence& seq) {
  run.leftOut.push_back("Transfer Disk # " + std::to_string(run.diskNumber) +
                        " (skipped, not read)");
  ++run.skippedDisks;
  DropMissingSplits(setup, run, journal);
  if (run.diskNumber == 1 && !seq.countsDone) {
    journal.Begin(0);
    seq.countsDone = true;
  }
  seq.resume = Resume();
  seq.finishCommit = false;
}

// The disks, one after another until nothing more is to come for this computer: each is asked
// for, its records are read and applied, and then the disk is committed and tidied.
void RunDisks(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
              const JournalState& js) {
  DiskSequence seq = CarryOn(run, js);
  while (!seq.countsDone || !seq.readOne || run.myFileCount > 0 || !run.splits.empty() ||
         seq.finishCommit) {
    if (!AskForDisk(setup, run, journal, seq)) {
      SkipDisk(setup, run, journal, seq);
      ++run.diskNumber;
      continue;
    }
    if (seq.finishCommit) {
      seq.finishCommit = false;
      if (FinishCommit(setup, run, js)) {
        if (run.diskGone) return;
        ++run.diskNumber;
        continue;
      }
      run.myFileCount = js.diskStartCount;
      run.folder = js.diskStartFolder;
      seq.resume = Resume{true, 0, -2, -2, js.count};  // read again, as a changed disk
    }
    if (run.diskNumber == 1 && !seq.countsDone) {
      if (!TakeCounts(setup, run, journal, js.found)) return;
      seq.countsDone = true;
    }
    if (!seq.openedList) {
      const std::string list = JoinPath(setup.programFolder, kReceiveListFile);
      RetryIo(setup.ui, 'R', list, kCancelExit,
              [&] { return OpenExclusionList(setup.exclusions, setup.files, setup.ui, list); });
      seq.openedList = true;
    }
    if (ReadDisk(setup, run, journal, seq.resume)) {
      seq.readOne = true;
      if (!run.diskGone && !run.stopped) CommitDisk(setup, run, journal);
    }
    if (run.diskGone || run.stopped) return;
    seq.resume = Resume();
    DropMissingSplits(setup, run, journal);
    ++run.diskNumber;
    if (run.diskNumber > kMaxDiskNumber) break;
  }
}

// A run stopped by the user or by a disk taken out: the journal stays, and the next Receive
// carries on at this disk.
RunOutcome EndUnfinished(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal) {
  journal.InOrder([&] {
    ReleaseExclusions(setup.exclusions);
    CloseReceivedChanges(ReceivedChangesOf(setup));
  });
  const std::string disk = "Transfer Disk # " + std::to_string(run.diskNumber);
  if (run.diskGone) {
    run.leftOut.push_back("the rest of " + disk +
                          " (taken out) and the disks after it: the next Receive brings them in");
  }
  WriteLeftOutList(setup, run);
  SetStatus(setup.ui, 'm',
            run.stopped ? "STOPPED. The next Receive brings in the rest"
                        : "NOT FINISHED: " + disk +
                              " was taken out. The next Receive brings in "
                              "the rest");
  EndProgress(setup.ui, false, true);
  return run.stopped ? RunOutcome::Stopped : RunOutcome::LeftOut;
}

RunOutcome EndFinished(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal) {
  FinishRun(setup, run, journal);
  WriteLeftOutList(setup, run);
  SetStatus(setup.ui, 'm', "FINISHED. Please remove your Transfer Disk");
  EndProgress(setup.ui, false, false);
  if (run.nothingDone) return RunOutcome::NothingDone;
  if (run.failedChecks > 0) return RunOutcome::Failed;
  return run.leftOut.empty() ? RunOutcome::Done : RunOutcome::LeftOut;
}

}  // namespace

RunOutcome ReceiveFiles(const ReceiveSetup& setup) {
  // One Send or Receive at a time (disks/run_lock.h).
  const RunLock lock(setup.ui, setup.locks, setup.programFolder);
  if (!lock.taken()) return RunOutcome::NothingDone;
  SetStatus(setup.ui, 'm', "Preparing to receive files");
  BeginProgress(setup.ui, 0, 0);
  ReceiveRun run;
  run.myIdChar = RecipientChar(setup.settings.computerId);
  ReceiveJournal journal(setup, &run.leftOut);
  RunDisks(setup, run, journal, ReadJournal(setup));
  if (run.diskGone || run.stopped) return EndUnfinished(setup, run, journal);
  return EndFinished(setup, run, journal);
}

}  // namespace px
