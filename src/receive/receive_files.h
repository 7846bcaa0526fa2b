// Receive Files: asks for the Transfer Disks in order, takes this computer's share of the set,
// applies every control record of every disk it needs (apply_record.h), and leaves on each disk
// only what the other computers still need.
//
// A disk's control file stays as the Send left it while its records are applied. Once the whole
// disk is applied, this computer's character is blanked in place in each record that named it
// (one byte each: no room is needed, and the file is whole at every moment for any computer),
// the data files that no record needs any more are deleted, and then the records that name
// nobody are dropped (a rewrite beside the file and a rename, when there is room). What is
// still to come for this computer lives in the journal (receive_journal.h) from the moment its
// count on disk 1 is set to 0; a Receive that finds a journal carries on where the dead one
// stopped: it asks for that disk, reads it again from its start, and applies only what was not
// yet applied.
#pragma once

#include <cstdint>
#include <vector>

#include "core/run_outcome.h"

namespace px {

struct Context;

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
RunOutcome ReceiveFiles(Context& ctx);

// Deletes every data file (seven-digit name) in DATA of the disk in the Transfer Drive that no
// record of its control file names and that is not in `keep`. Not when DATA is a link, nor when
// a record cannot be read.
void SweepDataFiles(Context& ctx, int disk, const std::vector<int32_t>& keep = {});

}  // namespace px
