// Whole-file reading and writing and folder making on host paths, for the platform's own files
// (registry, drive map, autostart entries, /proc) and under the file layer's WriteFileAtomically.
// Failures are IoStatus values made from errno (io_status.h).
#pragma once
#include <string>
#include <string_view>

#include "platform/io_status.h"

namespace px {

// open(2), tried again when a signal interrupts it.
// The same, for `path` relative to the open folder `dirFd` (or AT_FDCWD).
int OpenAtRetrying(int dirFd, const char* path, int flags, unsigned mode = 0);
int OpenRetrying(const char* path, int flags, unsigned mode = 0);
// Writes all of `data` to the descriptor; a write that moves nothing means the disk is full.
IoStatus WriteAll(int fd, std::string_view data);

// Asks the kernel to read the file at `path` into its cache in the background, so that reading
// it later waits for nothing, unless its first bytes are in the cache already: true then (and
// when it cannot be opened), false when the kernel was asked. Only a hint either way.
bool ReadAheadHostFile(const std::string& path);
// The same, for `path` relative to the open folder `dirFd`.
bool ReadAheadFileAt(int dirFd, const char* path);

// Reads a whole small file into `text`.
IoStatus ReadHostFile(const std::string& path, std::string* text);

// Replaces the file at `path` with `data` so that a crash leaves either the old or the new
// content: a temporary file in the same folder is written, fsynced and renamed over `path`, and
// the folder is fsynced so that the rename lasts. The new file keeps the permission bits of the
// file it replaces (a new one gets 0666 less the umask). A read-only file is not overwritten
// (kIoAccessDenied), as Windows refuses it too. On failure the temporary file is removed and
// `path` is untouched.
IoStatus WriteHostFileAtomically(const std::string& path, std::string_view data);

// Removes from `folder` the temporary files of WriteHostFileAtomically (".px" PID "_" N ".tmp")
// whose process no longer runs: a program killed while it wrote leaves them, and nothing else
// would. Files of a process that still runs (or of a PID taken again since) stay. Returns how
// many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder);

// Makes `path` and every missing folder above it; an existing folder is fine. A file in the
// way gives kIoNotFound, as a path through a file does.
IoStatus MakeHostFolders(const std::string& path);

}  // namespace px
