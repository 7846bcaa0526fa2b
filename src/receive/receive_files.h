// Receive Files: asks for the Transfer Disks in order, takes this computer's share of the set,
// reads and applies every control record of every disk it needs (read_disk.h, apply_record.h),
// and leaves on each disk only what the other computers still need (disk_tidy.h).
//
// A disk's control file stays as the Send left it while its records are applied. What is
// still to come for this computer lives in the journal (receive_journal.h) from the moment its
// count on disk 1 is set to 0; a Receive that finds a journal carries on where the dead one
// stopped: it asks for that disk, reads it again from its start, and applies only what was not
// yet applied.
#pragma once

#include "core/run_outcome.h"
#include "receive/receive_setup.h"

namespace px {

// Runs one Receive to its end ("FINISHED. Please remove your Transfer Disk" on the status line,
// or the box "There are no files to transfer to this computer."). The user may end the program
// from a box on the way (ProgramExit).
//
// A stop (StopRequested) or a disk taken out and not put back when asked for ends the run
// between two records, with the journal kept: the next Receive carries on there. What the run
// did not bring in (files skipped at an error box, records that could not be used, skipped
// disks, the rest of a disk left for the next run) is listed in "px_leftout.txt" in the program
// folder and told in one box. Outcome: Done, LeftOut (something is in that list), Stopped,
// NothingDone (this computer has no ID in the Work Group), or Failed (a file did not match the
// checksum its Send took, receive/checked_file.h).
RunOutcome ReceiveFiles(const ReceiveSetup& setup);

}  // namespace px
