// The check of a received file against the entry its Send left in the disk's check file
// (disks/check_file.h). A file without an entry (a set written by another program, a damaged
// entry) is received as it always was; a file with one is linked in only when its data file
// holds exactly the bytes that were sent, and then gets the sender's exact time and bits.
// A file that fails keeps its old version here, its data stays on the disk, and the run ends
// Failed.
#pragma once
#include <cstdint>

#include "disks/layout.h"
#include "platform/local_time.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

// The local time a file of record `record` has once received: the entry's exact time as this
// computer's clock shows it, or the record's time.
LocalTime ReceivedLocalTime(const ReceiveRun& run, const ControlRecord& record);

// Takes the entry of the file record `record` (not a piece record) into `w`, and starts the
// checksum of a file that begins on a disk with a check file.
void TakeFileCheck(ReceiveRun& run, const ControlRecord& record, TargetWrite* w);

// Before the last piece is copied: its data file (the one last opened, run.dataFileInfo) holds
// exactly the bytes still missing. False after telling the user.
bool DataFileFits(const ReceiveSetup& setup, ReceiveRun& run, const TargetWrite& w);

// Before the file is linked in: its bytes have the checksum of the entry. False after telling
// the user; the caller drops the temporary file.
bool ReceivedFileMatches(const ReceiveSetup& setup, ReceiveRun& run, TargetWrite& w);

}  // namespace px
