// Copying a reviewed Action Items list onto the set of Transfer Disks (format in
// disks/layout.h): the counts on disk 1 first, then one control record per line of the list on
// the disk being written, each created or updated file copied into the disk's DATA folder under a
// new data number, and split across disks when a disk fills up.
//
// Every line of the list ends as exactly one record without "|", also when the user gives a file
// up (a placeholder record). Every disk's files are on the medium (one sync of its filesystem)
// before the next disk is asked for and before the copying ends.
#pragma once
#include <cstdint>

namespace px {

struct SendJournal;
struct SendSetup;
struct WorkGroupTable;

enum class CopyResult {
  Finished,  // every line was written; px_lastdisk.dat names the last disk
  SetFull,   // disk 9999 was full: the copying stopped, with a message
  Stopped,   // the user asked to stop; the copying stopped at a file boundary
};

// Reads "PX_COPYLIST.dat" of the program folder. `filesToCopy` and `linesWritten` are the
// counts of the reviewed list (transfer/action_items.h); the Transfer Drive and this computer's ID
// come from the settings, the recipients from `workGroup`. Every disk the copying writes on, and
// the counts, are noted in `journal` (transfer/send_journal.h) before they change; a copying that
// did not finish leaves whole records only, and the caller takes it back with RepairSendDisks.
// `*filesGivenUp`: files the user gave up (a placeholder record stands for each).
CopyResult CopyToDisks(const SendSetup& setup, const WorkGroupTable& workGroup, int32_t filesToCopy,
                       int32_t linesWritten, SendJournal* journal, int32_t* filesGivenUp);

}  // namespace px
