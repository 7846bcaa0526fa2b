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

struct Context;

enum class CopyResult {
  Finished,  // every line was written; px_lastdisk.dat names the last disk
  SetFull,   // disk 9999 was full: the Send stopped, with a message, and the set stays readable
};

// Reads "PX_COPYLIST.dat" of the program folder. `filesToCopy` and `linesWritten` are the
// counts of the reviewed list (transfer/action_items.h); the Transfer Drive, this computer's ID
// and the Work Group come from the context.
CopyResult CopyToDisks(Context& ctx, int32_t filesToCopy, int32_t linesWritten);

}  // namespace px
