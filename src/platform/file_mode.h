// The permission bits of a file, which Receive keeps when it replaces a file by a new one.
// Host paths only.
#pragma once
#include <cstdint>
#include <string>

#include "platform/io_status.h"

namespace px {

// The permission bits (mode & 07777) of the entry at `hostPath`, without following a link.
IoStatus ReadPermissionBits(const std::string& hostPath, uint32_t* bits);
// Sets them on a regular file; a link is refused (kIoAccessDenied), never followed.
IoStatus SetPermissionBits(const std::string& hostPath, uint32_t bits);

// Sets the last-write time of the entry at `hostPath` to the nanosecond (UTC), without following
// a link.
IoStatus SetExactLastWriteTime(const std::string& hostPath, int64_t seconds, int32_t nanoseconds);

}  // namespace px
