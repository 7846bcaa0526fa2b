// The compare engine: scans the Source Drives afresh, walks each drive's new file list against
// the chosen database set and writes every difference into "PX_COPYLIST.dat":
//
// Text, CR LF, trailing blanks removed. Each line: col 1 blank, col 2 "+" selected or blank,
// col 3 kind, col 4 blank, then
//   kind "d"                      the folder's full path (a folder line)
//   kind 187 created, 155 updated, 215 deletion
//                                 a trimmed file line of the file-list format; a folder deletion
//                                 has 30 blanks and "<delete empty folder>"
// Drives in Source Drive order, folders in path order, items in name order; a folder line comes
// before the first item of a folder. Last in a drive come the deletions of files that Receive
// wrote since the last Send and that are gone now (the database never listed them), each
// folder's line again before them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/user_interface.h"
#include "lists/exclusion_table.h"
#include "lists/item_line.h"
#include "lists/received_changes.h"
#include "platform/files.h"

namespace px {

struct ScanResult;

// What a compare reads and tells: the files, the user, the send list it opens and releases, and
// this computer's received-changes list (files Receive wrote are not this computer's changes).
struct CompareSetup {
  FileSystem& files;
  UserInterface& ui;
  ExclusionList& exclusions;
  ReceivedChangesFiles received;
};

constexpr std::string_view kCopyListFile = "PX_COPYLIST.dat";

// Compares each drive of `scan` (a finished, not stopped ScanSourceDrives of `sourceDrives` in
// `programFolder`, given without a trailing separator) with its generation "FILELIST." + X + "-"
// + `databaseSet`, with the send list "TXexcl.dat". Writes "PX_COPYLIST.dat" and returns the
// number of lines written. Drives the scan could not read are left out without a further
// message; a drive without that generation is skipped with a message.
int32_t CompareWithDatabase(const CompareSetup& in, const ScanResult& scan,
                            std::string_view sourceDrives, const std::string& programFolder,
                            int databaseSet, bool allowFileDeletion, bool allowFolderDeletion);

// The walk of one drive on its own: compares the file list `oldList` with `newList` and writes
// the items into `copyList` (created anew). Returns the number of lines written. Precondition: the
// exclusion list is opened (OpenExclusionList); the caller releases it afterwards.
//
// One pass over both lists, nothing allocated per line. A list that breaks its format (a header
// promising more lines than follow, a line that is not a header or a file line, names or folders
// out of order, a last line without its line end, no header at all) is reported once and taken
// as ending there. For the old list that lists the files after that point as created and none as
// deleted. For the new list it ends the walk at once: the rest of the old list would otherwise
// turn into deletions. Read errors end the program (FatalFileError).
int32_t CompareListFiles(const CompareSetup& in, const std::string& oldList,
                         const std::string& newList, const std::string& copyList,
                         bool allowFileDeletion, bool allowFolderDeletion);

}  // namespace px
