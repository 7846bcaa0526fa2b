// The one error currency of the system: every file or memory operation answers with an IoStatus,
// and every OS error is turned into one in a single place (IoStatusFromErrno).
#pragma once
#include <cstdint>

namespace px {

using IoStatus = int32_t;

constexpr IoStatus kIoOk = 0;
constexpr IoStatus kIoEndOfFile = -1;
constexpr IoStatus kIoEndOfRecord = -2;
constexpr IoStatus kIoCopyFailed = -100;     // a failed whole-file copy
constexpr IoStatus kIoSystemError = 1;       // anything the layer cannot classify
constexpr IoStatus kIoAccessDenied = 9;      // EACCES, EPERM, EISDIR (a folder opened as a file)
constexpr IoStatus kIoExists = 10;           // EEXIST
constexpr IoStatus kIoEndOfFileInRead = 24;  // a file shorter than what had to be read from it
constexpr IoStatus kIoNotFound = 29;         // ENOENT, ENOTDIR (a file where a folder should be)
constexpr IoStatus kIoOpenFailure = 30;
constexpr IoStatus kIoWriteError = 38;     // EIO while writing
constexpr IoStatus kIoReadError = 39;      // EIO while reading
constexpr IoStatus kIoNoMemory = 41;       // ENOMEM
constexpr IoStatus kIoNotFound602 = 602;   // "File not found" where a caller asks for it
constexpr IoStatus kIoTooManyFiles = 603;  // EMFILE, ENFILE
constexpr IoStatus kIoReadOnly = 607;      // EROFS
constexpr IoStatus kIoDiskFull = 608;      // ENOSPC, EDQUOT

// Maps an errno value; `writing` tells EIO apart (38 while writing, 39 while reading).
IoStatus IoStatusFromErrno(int err, bool writing);

}  // namespace px
