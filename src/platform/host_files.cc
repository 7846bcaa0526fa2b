#include "platform/host_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace px {
namespace {

std::atomic<unsigned> tempCounter{0};

constexpr std::string_view kTempPrefix = ".px";
constexpr std::string_view kTempSuffix = ".tmp";

std::string TempName(unsigned n) {
  return std::string(kTempPrefix) + std::to_string(getpid()) + "_" + std::to_string(n) +
         std::string(kTempSuffix);
}

// The PID in a temporary file's name; 0 when the name is not one.
pid_t TempOwner(std::string_view name) {
  if (name.size() <= kTempPrefix.size() + kTempSuffix.size() ||
      name.substr(0, kTempPrefix.size()) != kTempPrefix ||
      name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
    return 0;
  name = name.substr(kTempPrefix.size(), name.size() - kTempPrefix.size() - kTempSuffix.size());
  size_t underscore = name.find('_');
  if (underscore == 0 || underscore == std::string_view::npos || underscore > 9) return 0;
  pid_t pid = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == underscore) continue;
    if (name[i] < '0' || name[i] > '9') return 0;
    if (i < underscore) pid = pid * 10 + (name[i] - '0');
  }
  return pid;
}

}  // namespace

int OpenAtRetrying(int dirFd, const char* path, int flags, unsigned mode) {
  for (;;) {
    int fd = openat(dirFd, path, flags, mode_t(mode));
    if (fd >= 0 || errno != EINTR) return fd;
  }
}

int OpenRetrying(const char* path, int flags, unsigned mode) {
  return OpenAtRetrying(AT_FDCWD, path, flags, mode);
}

bool ReadAheadHostFile(const std::string& path) { return ReadAheadFileAt(AT_FDCWD, path.c_str()); }

bool ReadAheadFileAt(int dirFd, const char* path) {
  // O_NONBLOCK: a fifo put in the file's place must not hang the open.
  const int fd = OpenAtRetrying(dirFd, path, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return true;
  // A read that must not wait tells whether the cache holds the start of the file.
  char byte;
  struct iovec one = {&byte, 1};
  const bool cached = preadv2(fd, &one, 1, 0, RWF_NOWAIT) >= 0;
  if (!cached) posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
  close(fd);
  return cached;
}

IoStatus WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t put = write(fd, data.data(), data.size());
    if (put < 0) {
      if (errno == EINTR) continue;
      return IoStatusFromErrno(errno, true);
    }
    if (put == 0) return kIoDiskFull;  // a regular file writes nothing only when full
    data.remove_prefix(size_t(put));
  }
  return kIoOk;
}

IoStatus ReadHostFile(const std::string& path, std::string* text) {
  text->clear();
  int fd = OpenRetrying(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return IoStatusFromErrno(errno, false);
  char buffer[16384];
  IoStatus status = kIoOk;
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) status = IoStatusFromErrno(errno, false);
    if (got <= 0) break;
    text->append(buffer, size_t(got));
  }
  close(fd);
  return status;
}

IoStatus WriteHostFileAtomically(const std::string& path, std::string_view data) {
  struct stat old;
  const bool replacing = lstat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (replacing && !(old.st_mode & S_IWUSR)) return kIoAccessDenied;

  // A short name of its own, so that a long target name cannot make it too long.
  const size_t slash = path.rfind('/');
  const std::string folderPrefix = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = folderPrefix + TempName(tempCounter++);
    fd = OpenRetrying(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return IoStatusFromErrno(errno, true);
  }
  if (fd < 0) return kIoExists;

  IoStatus status = WriteAll(fd, data);
  if (status == kIoOk && replacing && fchmod(fd, old.st_mode & 07777) != 0)
    status = IoStatusFromErrno(errno, true);
  if (status == kIoOk && fsync(fd) != 0) status = IoStatusFromErrno(errno, true);
  // EINTR still closes the descriptor on Linux; anything else is a failure the kernel delayed.
  if (close(fd) != 0 && errno != EINTR && status == kIoOk) status = IoStatusFromErrno(errno, true);
  if (status == kIoOk && rename(temp.c_str(), path.c_str()) != 0)
    status = IoStatusFromErrno(errno, true);
  if (status != kIoOk) {
    unlink(temp.c_str());
    return status;
  }
  // The content is in place now; a folder that refuses fsync (some filesystems do) cannot
  // make it less so, so only the attempt is made.
  const std::string folder = folderPrefix.empty() ? "." : folderPrefix;
  int dirFd = OpenRetrying(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    fsync(dirFd);
    close(dirFd);
  }
  return kIoOk;
}

int RemoveStaleTemporaryFiles(const std::string& folder) {
  DIR* dir = opendir(folder.c_str());
  if (!dir) return 0;
  int removed = 0;
  while (dirent* entry = readdir(dir)) {
    pid_t pid = TempOwner(entry->d_name);
    if (pid <= 0 || pid == getpid()) continue;
    if (kill(pid, 0) == 0 || errno != ESRCH) continue;  // running, or not ours to ask about
    if (unlinkat(dirfd(dir), entry->d_name, 0) == 0) ++removed;
  }
  closedir(dir);
  return removed;
}

IoStatus MakeHostFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string folder = path.substr(0, i);
    if (mkdir(folder.c_str(), 0777) == 0) continue;
    if (errno != EEXIST) return IoStatusFromErrno(errno, true);
    struct stat st;
    if (stat(folder.c_str(), &st) != 0) return IoStatusFromErrno(errno, false);
    if (!S_ISDIR(st.st_mode)) return kIoNotFound;
  }
  return kIoOk;
}

}  // namespace px
