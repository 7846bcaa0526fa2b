// Writing a received file without ever leaving a mix of old and new bytes: the bytes go to a
// temporary file in the target's own folder (".~px" + data number + ".part"), which replaces
// the target by a rename only when it holds every byte. A new file that arrives in one piece is
// written without a name and linked in under its own when complete. The temporary file of a split
// file waits there across the disk change, and across a crash (the journal names it).
#pragma once
#include <cstdint>
#include <string>

#include "platform/io_status.h"
#include "receive/receive_run.h"
#include "receive/receive_setup.h"

namespace px {

// Creates (or empties) the temporary file for `w.target` whose host path is `hostTarget`. With
// `unnamed` (a new file that arrives in one piece) the file has no name at all until it is
// complete, where the filesystem allows it: a crash then leaves nothing behind.
IoStatus BeginTargetWrite(const ReceiveSetup& setup, const std::string& hostTarget,
                          int32_t dataNumber, bool unnamed, TargetWrite* w);
// Opens the temporary file again (after a disk change or a crash) and goes on writing at
// `w.written`.
IoStatus ResumeTargetWrite(const ReceiveSetup& setup, TargetWrite* w);
// Goes back to `offset` bytes (a piece copied again after Retry).
IoStatus RewindTargetWrite(TargetWrite* w, int64_t offset);
IoStatus WriteTarget(TargetWrite* w, const char* data, size_t size);
// Counts `size` bytes as written at the end of the file (they are, or will be, in it), and
// feeds the checksum while it follows the file.
void CountWritten(TargetWrite* w, const char* data, size_t size);
// Copies `size` bytes from the position of `source` inside the kernel (File::CopyFrom). False
// when it cannot be done so (nothing was copied); else *status tells how it went, and on a
// failure the positions are left where the copy stopped (`w.written` still counts only what was
// written before).
bool CopyIntoTarget(TargetWrite* w, File& source, int64_t size, IoStatus* status);
// Closes the temporary file (it stays for a later Resume).
void SuspendTargetWrite(TargetWrite* w);
// Checks that every byte is in, gives the file the permission bits of the file it replaces and
// its last-write time, and renames it over the target.
IoStatus CommitTargetWrite(const ReceiveSetup& setup, TargetWrite* w);
// The part of CommitTargetWrite for a new file written without a name that needs nothing but
// the file itself: its time and its name. kIoExists when the name is taken meanwhile
// (CommitTargetWrite then replaces what holds it).
IoStatus NameUnnamedTarget(TargetWrite* w);
// The file an update is about to replace, to the Trash where recvUpdatedToRecycleBin says so,
// and always when it holds a version made here (`w.oldToTrash`). True when it went there, or
// needs not (a new file, the setting off, nothing at the name any more); shows nothing.
bool TrashReplacedFile(const ReceiveSetup& setup, const TargetWrite& w);
// TrashReplacedFile, and where the Trash refuses the file, the user's choice to replace it all
// the same. False when the new version is not to take its place.
bool ReplacedFileMayGo(const ReceiveSetup& setup, const TargetWrite& w);
// Closes and deletes the temporary file; the target keeps its old contents.
void DropTargetWrite(const ReceiveSetup& setup, TargetWrite* w);

}  // namespace px
