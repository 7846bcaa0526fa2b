// Applying one control record of a Transfer Disk on this computer: passing it on to the
// others, following folder records, the Receive exclusions and mappings, creating and updating
// files from the disk's DATA folder (joining split files), deletions and folder removals.
#pragma once
#include <string_view>

#include "receive/receive_journal.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

// Applies record `run.recordIndex` of the disk `run.diskNumber`. Where the record names this
// computer, the place of its character goes to `run.blanks`. Records before `run.replayUntil`
// were applied before a crash: only their bookkeeping is done again.
void ApplyControlRecord(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal,
                        std::string_view record);

// Where the last character `idChar` stands between the last two "*" of a record line (parsed
// or damaged alike), npos when it is not there.
size_t OwnCharacterAt(std::string_view line, char idChar);

// After a failed read or write of the disk: whether the disk being read is still in the drive.
// When it is not, it is asked for once; put back, it is read on. Not put back, `run.diskGone`
// is set: the rest of the disk is left for the next Receive.
enum class DiskCheck { kInDrive, kPutBack, kGone };
DiskCheck CheckTransferDisk(const ReceiveSetup& setup, ReceiveRun& run);

// At the end of a disk (read or skipped): a split file whose continuation was not on the disk
// after its last piece is missing. Its partial data is dropped with a message; the target keeps
// its old contents.
void DropMissingSplits(const ReceiveSetup& setup, ReceiveRun& run, ReceiveJournal& journal);

}  // namespace px
