// The Recycle Bin on Linux: the freedesktop.org Trash, through GIO's g_file_trash, the same
// implementation the desktop's file managers use. A file goes to the trash of its own
// filesystem (the home trash for files under $HOME's filesystem, else the filesystem's
// .Trash-$UID), with its info entry (Path= percent-encoded, DeletionDate=), so the file manager
// can restore it. GIO refuses some filesystems (tmpfs among them); that is a failure here.
#pragma once
#include <string>

#include "platform/io_status.h"

namespace px {

// Moves the file or empty folder at `hostPath` to the Trash without following a link in its
// last component. kIoOk, or kIoNotFound (29), kIoAccessDenied (9), kIoReadOnly (607),
// kIoDiskFull (608), or kIoSystemError (1) when the filesystem has no usable trash.
IoStatus MoveToTrash(const std::string& hostPath);

}  // namespace px
