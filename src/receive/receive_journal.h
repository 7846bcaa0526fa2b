// The crash journal of Receive: "px_receive.jnl" in the program folder. A Receive zeroes this
// computer's count on disk 1 when it starts, so what is still to come for this computer must
// survive a crash somewhere else: here. The journal exists from the moment the count is taken
// until the Receive reaches its end; a Receive that finds one carries on where the dead one
// stopped instead of reading the counts again.
//
// Format: lines ending in LF, fields separated by the byte 0x1F (no path or record field can
// hold a control byte), appended one whole line per write, so a killed process leaves whole
// lines (a torn last line is ignored when read back):
//
//   B count                          run begun; `count` records to come for this computer
//   D disk count skipped ctlSize ctlTime folder drive kept answer
//                                    reading `disk` begins (its CONTROL file had ctlSize bytes,
//                                    last written ctlTime ns); count and folder context at start
//   K i                              record i (from 0) of this disk is done
//   S i split...                     record i done; the pending split of its data number is now
//                                    as given (see FormatSplit in the .cc)
//   X i dataNumber                   record i done (i = -1: none); that split is finished/dropped
//   R i folder                       record i done; `folder` queued for removal
//   C disk count folder drive kept answer
//                                    every record of `disk` is applied; this computer's
//                                    character is about to be blanked in its CONTROL file
//
// The journal owns the commit queue (commit_queue.h): every line it writes, and every step it
// is given to run in order, waits until each file queued before it is named and noted, so the
// journal and this computer's files always tell the same story in the order of the records.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "receive/commit_queue.h"
#include "receive/journal_file.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

constexpr char kJournalName[] = "px_receive.jnl";

// What a journal says about a dead Receive.
struct JournalState {
  bool found = false;
  int32_t count = 0;  // at the point described below
  int disk = 0;       // 0: no disk begun yet
  int skipped = 0;
  int64_t controlSize = -1;
  int64_t controlTime = -1;
  int done = 0;                // records of `disk` done
  bool committed = false;      // `disk` reached its commit
  FolderContext folder;        // at the start of `disk` (at its end when committed)
  int32_t diskStartCount = 0;  // count and folder context when `disk` began
  FolderContext diskStartFolder;
  std::vector<PendingSplit> splits;  // without open files
  std::vector<std::string> folderRemovals;
};

// Reads the journal; a missing one gives found = false. Lines that do not parse end the
// reading (what came before them still counts).
JournalState ReadJournal(const ReceiveSetup& setup);

// Appends lines; each failure is offered for Retry, Cancel meaning exit (a Receive that cannot
// note its progress would lose records after a crash).
class ReceiveJournal {
 public:
  // Files the commit queue gives up on go to `leftOut` (the run's list of what it left out).
  explicit ReceiveJournal(const ReceiveSetup& setup, std::vector<std::string>* leftOut = nullptr);
  void Begin(int32_t count);
  void DiskBegun(const ReceiveRun& run, int64_t controlSize, int64_t controlTime);
  void RecordDone(int index);
  void SplitNow(int index, const PendingSplit& split);
  void SplitEnded(int index, int32_t dataNumber);
  void FolderQueued(int index, const std::string& folder);
  void Committing(const ReceiveRun& run);
  // Removes the journal: the Receive reached its end.
  void Finish();

  // A file written in full and still without a name (CanQueueCommit): it is named and its
  // record noted as done on the second thread, in the order of the records. Waits while the
  // queue is full.
  // `folder`: where a folder queued before it (QueueFolderMaking) is the file's.
  // `bytes`: all of the file, still to be written.
  void QueueCommit(TargetWrite&& w, int recordIndex, std::shared_ptr<QueuedFolder> folder = nullptr,
                   std::string&& bytes = {});
  std::string TakeBuffer() { return px::TakeBuffer(queue_); }
  // A missing folder, made on the second thread in the order of the records.
  void QueueFolderMaking(std::shared_ptr<QueuedFolder> folder) {
    px::QueueFolderMaking(queue_, std::move(folder));
  }
  // A deletion carried out, noted and its record noted as done on the second thread, likewise.
  void QueueDeletion(DeletionPlan&& plan, int recordIndex) {
    px::QueueDeletion(queue_, std::move(plan), recordIndex);
  }
  // Whether something waiting in the queue decides what `path` resolves to (IsQueued).
  bool Queued(std::string_view path) { return IsQueued(queue_, path); }
  // Runs `step` on this thread once every file queued before it is named and noted: a step that
  // writes to this computer, its received-changes list or the disk, or that must see every file
  // this run has received so far (a name looked up, a folder listed).
  template <class Step>
  decltype(auto) InOrder(Step&& step) {
    DrainCommits(queue_);
    return std::forward<Step>(step)();
  }

 private:
  void Append(const std::string& line);
  JournalFile file_;
  CommitQueue queue_;  // after the file: its thread writes there until it is joined
};

}  // namespace px
