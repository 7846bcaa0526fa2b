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
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "receive/receive_run.h"

namespace px {

struct Context;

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
JournalState ReadJournal(Context& ctx);

// Appends lines; each failure is offered for Retry, Cancel meaning exit (a Receive that cannot
// note its progress would lose records after a crash).
class ReceiveJournal {
 public:
  explicit ReceiveJournal(Context& ctx);
  ~ReceiveJournal();
  void Begin(int32_t count);
  void DiskBegun(const ReceiveRun& run, int64_t controlSize, int64_t controlTime);
  void RecordDone(int index);
  // RecordDone for the second thread of commit_queue.h: without a Retry box and without
  // waiting for the queue. False when the line was not written (RecordDone writes it then).
  bool TryRecordDone(int index);
  // Called before each line is written: the commit queue empties itself there.
  void SetBeforeWrite(std::function<void()> beforeWrite) { beforeWrite_ = std::move(beforeWrite); }
  void SplitNow(int index, const PendingSplit& split);
  void SplitEnded(int index, int32_t dataNumber);
  void FolderQueued(int index, const std::string& folder);
  void Committing(const ReceiveRun& run);
  // Removes the journal: the Receive reached its end.
  void Finish();

 private:
  void Append(const std::string& line);
  Context& ctx_;
  std::string path_;
  std::unique_ptr<File> file_;
  std::function<void()> beforeWrite_;
};

}  // namespace px
