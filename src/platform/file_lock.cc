/*
 * Holds an exclusive flock(2) taken without waiting on a file or folder, kept through one open
 * descriptor until Release or destruction. Because flock locks belong to the open, a second
 * FileLock on the same path conflicts even within one process.
 */
#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace px {

IoStatus FileLock::TryLock(const std::string& hostPath, bool folder) {
  if (fd_ >= 0 && path_ == hostPath) return kIoOk;
  // Any lock held on another path is dropped first, so a failed TryLock leaves nothing held.
  Release();
  const int flags = folder ? O_RDONLY | O_DIRECTORY | O_CLOEXEC : O_RDWR | O_CREAT | O_CLOEXEC;
  const int fd = open(hostPath.c_str(), flags, 0644);
  if (fd < 0) return IoStatusFromErrno(errno, !folder);
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EINTR retries; EWOULDBLOCK means someone else holds it.
    if (errno == EINTR) continue;
    const IoStatus s = errno == EWOULDBLOCK ? kIoExists : IoStatusFromErrno(errno, false);
    close(fd);
    return s;
  }
  fd_ = fd;
  path_ = hostPath;
  return kIoOk;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  close(fd_);  // drops the lock
  fd_ = -1;
  path_.clear();
}

}  // namespace px
