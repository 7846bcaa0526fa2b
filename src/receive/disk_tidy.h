// What a Receive leaves on a Transfer Disk once it has dealt with the disk's records: this
// computer's character blanked in place in each record that named it (one byte each: no room is
// needed, and the file is whole at every moment for any computer), the data files that no record
// needs any more deleted, and then the records that name nobody dropped (a rewrite beside the
// file and a rename, when there is room).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "disks/layout.h"
#include "platform/files.h"
#include "receive/receive_journal.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

// Writes disk 1's counts file at `path`: replaced atomically where there is room, else
// written over in place.
IoStatus WriteCounts(FileSystem& files, const std::string& path, const DiskSetCounts& counts);

// Deletes every data file (seven-digit name) in DATA of the disk in `drive` that no record of
// disk `disk`'s control file names and that is not in `keep`. Not when DATA is a link, nor when
// a record cannot be read.
void SweepDataFiles(FileSystem& files, char drive, int disk, const std::vector<int32_t>& keep = {});

// The disk's records are all applied (run.disk.blanks holds where this computer's character
// stands): the journal's "C" line, the blanks, and the tidying. A disk taken out and not put
// back when asked for is left as it is (run.diskGone): the "C" line finishes it next time.
void CommitDisk(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal);

// Finishes the commit of disk run.diskNumber that a dead Receive had begun (its journal `js`
// ends in a "C" line). False when the control file was rewritten by another computer meanwhile:
// the disk is then read again.
bool FinishCommit(const ReceiveSetup& setup, ReceiveRun& run, const JournalState& js);

}  // namespace px
