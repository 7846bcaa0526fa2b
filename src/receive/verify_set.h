// Verify Transfer Disks: reads the set in the Transfer Drive disk by disk, as a Receive would,
// and brings nothing in. It checks that every record parses, that every data file a record
// names is there with its size (and, where the disk's check file has an entry, its checksum,
// taken over all pieces of a split file), that the pieces of a split file join from disk to
// disk, and that the counts on disk 1 equal the records that name each computer. Each fault is
// one line of the report box at the end.
#pragma once
#include <string>
#include <vector>

#include "core/run_outcome.h"
#include "receive/receive_setup.h"

namespace px {

// Done for a sound set, Failed when a fault was found (the box lists them; so does *faults, one
// line each), NothingDone when disk 1 was not put in.
RunOutcome VerifyDiskSet(const ReceiveSetup& setup, std::vector<std::string>* faults);

}  // namespace px
