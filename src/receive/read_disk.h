// Reading one Transfer Disk's control file from its first record to its last and applying
// each record (apply_record.h). The control file stays as the Send left it while this goes on;
// what was applied is in the journal.
#pragma once
#include <cstdint>

#include "receive/receive_journal.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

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

// Applies the records of disk run.diskNumber, from the first one or, after a crash, from where
// `resume` says. A stop (run.stopped) or the disk taken out (run.diskGone) ends the reading
// between two records. False when the user skipped the disk.
bool ReadDisk(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
              const Resume& resume);

}  // namespace px
