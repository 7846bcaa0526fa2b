/*
 * Reads and sets permission bits and the last write time of host paths, acting on a symbolic link
 * itself rather than on its target.
 */
#include "platform/file_mode.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace px {

IoStatus ReadPermissionBits(const std::string& hostPath, uint32_t* bits) {
  struct stat st;
  if (lstat(hostPath.c_str(), &st) != 0) return IoStatusFromErrno(errno, false);
  *bits = uint32_t(st.st_mode & 07777);
  return kIoOk;
}

IoStatus SetPermissionBits(const std::string& hostPath, uint32_t bits) {
  int fd = open(hostPath.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  // O_NOFOLLOW makes a link fail with ELOOP, reported as access denied, so no link target is
  // changed.
  if (fd < 0) return errno == ELOOP ? kIoAccessDenied : IoStatusFromErrno(errno, true);
  IoStatus status = fchmod(fd, mode_t(bits & 07777)) == 0 ? kIoOk : IoStatusFromErrno(errno, true);
  close(fd);
  return status;
}

IoStatus SetExactLastWriteTime(const std::string& hostPath, int64_t seconds, int32_t nanoseconds) {
  struct timespec times[2];
  times[0].tv_sec = 0;
  // UTIME_OMIT leaves the access time as it is; only the write time is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[1].tv_sec = time_t(seconds);
  times[1].tv_nsec = nanoseconds;
  if (utimensat(AT_FDCWD, hostPath.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) {
    return IoStatusFromErrno(errno, true);
  }
  return kIoOk;
}

}  // namespace px
