#include "platform/io_status.h"

#include <cerrno>

namespace px {

IoStatus IoStatusFromErrno(int err, bool writing) {
  switch (err) {
    case 0:
      return kIoOk;
    case ENOENT:
    case ENOTDIR:  // a folder on the way is a file: the path does not exist
      return kIoNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:  // a folder opened as a file, as the Windows calls deny it
      return kIoAccessDenied;
    case EEXIST:
      return kIoExists;
    case EIO:
      return writing ? kIoWriteError : kIoReadError;
    case EROFS:
      return kIoReadOnly;
    case ENOSPC:
    case EDQUOT:
      return kIoDiskFull;
    case EMFILE:
    case ENFILE:
      return kIoTooManyFiles;
    case ENOMEM:
      return kIoNoMemory;
    default:
      return kIoSystemError;
  }
}

}  // namespace px
