// The Work Group names file "px_names.dat" and the rule that decides which of its two copies
// wins. One copy is in the program folder, the other in the DATA folder of Transfer Disk # 1.
//
// Text, CR LF, one line per slot, slot 1 first; writers always write 32 lines:
//   col 1   the slot's status as one digit (0 not in the group, 1 open, 2 assigned)
//   col 2   a blank, only when a name follows
//   col 3-  the name without trailing blanks (at most 32 characters)
// A group of DESKTOP, LAPTOP and one open place: "2 DESKTOP", "2 LAPTOP", "1", then "0" x 29.
// Readers take up to 32 lines: the first character is the status (a blank reads as 0, an empty
// line too), the second is skipped, the next 32 are the name; characters after them are ignored.
// A file that ends early leaves the later slots at 0 with blank names; a line whose first
// character is neither a digit nor a blank makes the copy unreadable.
#pragma once
#include <string>
#include <string_view>

#include "disks/work_group_record.h"

namespace px {

class FileSystem;
struct RunLocks;
struct Settings;
struct UserInterface;

std::string FormatWorkGroupNames(const WorkGroupTable& table);
// Fills `table` (cleared first) from the file's text. False at a line that is not valid; the
// slots before it are filled.
bool ParseWorkGroupNames(std::string_view text, WorkGroupTable* table);

// Loads `table` from the newer copy and brings the older copy level with it; not forced,
// it does nothing once the table was loaded in this run. Asks for Transfer Disk # 1 first
// (cancel exits). The copies are compared by last-write time to the second; equal times read the
// local copy and write nothing. The copy that is written gets the time of the copy that was read,
// so they compare equal afterwards. A read failure is offered for Retry; Cancel tries the other
// copy once. After a read, settings.computerName takes the name of slot `computerId`.
void SyncWorkGroupNames(FileSystem& files, UserInterface& ui, RunLocks& locks, Settings& settings,
                        const std::string& programFolder, WorkGroupTable& table, bool forced);

// Writes the table to the local copy (atomically; a failure is offered for Retry, Cancel leaves
// the file as it was). The copy is always left newer than before the save, even within the same
// second as the last sync (which stamped it with the disk copy's time), so that the next sync
// carries the change to the disk copy.
void SaveWorkGroupNames(FileSystem& files, UserInterface& ui, const std::string& programFolder,
                        const WorkGroupTable& table);

}  // namespace px
