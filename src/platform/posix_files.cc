#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdio>

#include "platform/files.h"
#include "platform/host_files.h"

namespace px {
namespace {

IoStatus LastError(bool writing) { return IoStatusFromErrno(errno, writing); }

// Closes and reports a failure the kernel delayed until now (NFS, quotas). EINTR still closes
// the descriptor on Linux, so it must not be retried.
IoStatus CloseReporting(int fd) {
  if (close(fd) == 0 || errno == EINTR) return kIoOk;
  return LastError(true);
}

std::string_view LastComponent(std::string_view path) {
  size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void FillInfo(mode_t mode, int64_t size, int64_t lastWrite, uint64_t device, std::string_view name,
              EntryInfo* info) {
  info->size = size;
  info->lastWrite = lastWrite;
  info->lastWriteLocal = ToLocalTime(lastWrite);
  info->lastWriteNanoseconds = 0;
  info->permissions = uint16_t(mode & 07777);
  uint16_t attributes = 0;
  if (!(mode & S_IWUSR)) attributes |= kAttrReadOnly;
  if (!name.empty() && name[0] == '.') attributes |= kAttrHidden;
  if (S_ISDIR(mode)) {
    attributes |= kAttrFolder;
  } else if (S_ISREG(mode)) {
    attributes |= kAttrArchive;
  } else {
    attributes |= kAttrSystem;
  }
  info->attributes = attributes;
  info->device = device;
  info->inode = 0;
}

void FillInfo(const struct stat& st, std::string_view name, EntryInfo* info) {
  FillInfo(st.st_mode, int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), uint64_t(st.st_dev), name,
           info);
  info->inode = uint64_t(st.st_ino);
  info->lastWriteNanoseconds = int32_t(st.st_mtim.tv_nsec);
}

class PosixFile : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) close(fd_);
  }

  IoStatus Read(char* buffer, size_t size, size_t* got) override {
    *got = 0;
    if (fd_ < 0) return kIoSystemError;
    for (;;) {
      ssize_t n = read(fd_, buffer, size);
      if (n >= 0) {
        *got = size_t(n);
        return kIoOk;
      }
      if (errno != EINTR) return LastError(false);
    }
  }

  IoStatus Write(const char* data, size_t size) override {
    if (fd_ < 0) return kIoSystemError;
    return WriteAll(fd_, std::string_view(data, size));
  }

  void StartWriteBack(int64_t offset, int64_t size) override {
    // Only a hint: a failure shows at the sync that makes the bytes durable.
    if (fd_ >= 0) sync_file_range(fd_, off_t(offset), off_t(size), SYNC_FILE_RANGE_WRITE);
  }

  IoStatus Seek(int64_t offset) override {
    if (fd_ < 0) return kIoSystemError;
    return lseek(fd_, off_t(offset), SEEK_SET) < 0 ? LastError(false) : kIoOk;
  }

  IoStatus WriteAt(int64_t offset, const char* data, size_t size) override {
    if (fd_ < 0) return kIoSystemError;
    while (size > 0) {
      ssize_t n = pwrite(fd_, data, size, off_t(offset));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return LastError(true);
      if (n == 0) return kIoDiskFull;  // as WriteAll: a regular file writes nothing only when full
      data += n;
      size -= size_t(n);
      offset += n;
    }
    return kIoOk;
  }

  IoStatus Flush() override {
    if (fd_ < 0) return kIoSystemError;
    return fsync(fd_) == 0 ? kIoOk : LastError(true);
  }

  IoStatus Truncate(int64_t size) override {
    if (fd_ < 0) return kIoSystemError;
    for (;;) {
      if (ftruncate(fd_, off_t(size)) == 0) return kIoOk;
      if (errno != EINTR) return LastError(true);
    }
  }

  IoStatus Close() override {
    if (fd_ < 0) return kIoOk;
    int fd = fd_;
    fd_ = -1;
    return CloseReporting(fd);
  }

  IoStatus SetLastWriteTime(const LocalTime& time) override {
    if (fd_ < 0) return kIoSystemError;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(FromLocalTime(time));
    times[1].tv_nsec = 0;
    return futimens(fd_, times) == 0 ? kIoOk : LastError(true);
  }

  IoStatus SetExactTimeAndMode(int64_t seconds, int32_t nanoseconds, int32_t bits) override {
    if (fd_ < 0) return kIoSystemError;
    // Most files already have the bits they are to get: an unneeded change of the inode costs
    // a journal entry on most filesystems, a look at it does not.
    // A file made in a held folder knows its bits without the look.
    struct stat st;
    if (bits >= 0 &&
        (knownBits_ >= 0 ? knownBits_ != (bits & 07777)
                         : fstat(fd_, &st) != 0 || (st.st_mode & 07777) != mode_t(bits & 07777))) {
      if (fchmod(fd_, mode_t(bits & 07777)) != 0) return LastError(true);
      knownBits_ = bits & 07777;
    }
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(seconds);
    times[1].tv_nsec = nanoseconds;
    return futimens(fd_, times) == 0 ? kIoOk : LastError(true);
  }

  IoStatus LinkAs(const std::string& hostPath) override {
    return LinkTo(AT_FDCWD, hostPath.c_str());
  }

  IoStatus LinkInto(Folder& folder, const char* name) override;

  bool CopyFrom(File& source, int64_t size, int64_t* copied, IoStatus* status) override {
    *copied = 0;
    PosixFile* from = dynamic_cast<PosixFile*>(&source);
    if (from == nullptr || from->fd_ < 0 || fd_ < 0 || !copyRangeWorks_) return false;
    while (*copied < size) {
      ssize_t n = copy_file_range(from->fd_, nullptr, fd_, nullptr, size_t(size - *copied), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        // Not offered here (an old kernel, another filesystem on each side, a filesystem that
        // does not do it): nothing moved, so reading and writing can take over.
        if (*copied == 0 && (errno == ENOSYS || errno == EXDEV || errno == EINVAL ||
                             errno == EOPNOTSUPP || errno == EBADF)) {
          copyRangeWorks_ = false;
          return false;
        }
        // Which side failed cannot be told apart; the caller copies the block again by reading
        // and writing, which tells it.
        *status =
            errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? kIoDiskFull : LastError(true);
        return true;
      }
      if (n == 0) {
        *status = kIoEndOfFile;
        return true;
      }
      *copied += n;
    }
    *status = kIoOk;
    return true;
  }

  // The permission bits the file was made with, where they are known (-1: not known).
  void SetKnownBits(int bits) { knownBits_ = bits; }

 private:
  // The name `path` (relative to the folder `dirFd`, or AT_FDCWD) for a file without one.
  IoStatus LinkTo(int dirFd, const char* path) {
    if (fd_ < 0) return kIoSystemError;
    // Linking the descriptor itself spares the lookup in /proc, but kernels before 6.10 allow it
    // only to a process that may read any folder, and answer others with ENOENT (or EPERM).
    // Through the descriptor's entry in /proc it needs no privilege.
    static std::atomic<bool> emptyPathRefused{false};
    if (!emptyPathRefused.load(std::memory_order_relaxed)) {
      if (linkat(fd_, "", dirFd, path, AT_EMPTY_PATH) == 0) return kIoOk;
      if (errno == EEXIST) return kIoExists;
      if (errno != ENOENT && errno != EPERM) return LastError(true);
    }
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd_);
    if (linkat(AT_FDCWD, self, dirFd, path, AT_SYMLINK_FOLLOW) == 0) {
      emptyPathRefused.store(true, std::memory_order_relaxed);
      return kIoOk;
    }
    return errno == EEXIST ? kIoExists : LastError(true);
  }

  int fd_;
  bool copyRangeWorks_ = true;
  int knownBits_ = -1;
};

// A file without a name made in the folder `path` (relative to `dirFd`). The bits such a file
// gets follow from the umask and the folder's default ACL alone, so a look at the first one made
// in a folder tells them for the next ones made there: where *bits is -1 (and `bits` given) the
// file is looked at and *bits set, or left -1 when the look fails.
IoStatus CreateUnnamedAt(int dirFd, const char* path, std::unique_ptr<PosixFile>* made, int* bits) {
  // Kernels before 6.10 give such a file its name only through /proc (File::LinkAs).
  static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
  if (!procMounted) return kIoSystemError;
  const int fd = OpenAtRetrying(dirFd, path, O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
  if (fd < 0) return LastError(true);
  struct stat st;
  if (bits && *bits < 0 && fstat(fd, &st) == 0) *bits = int(st.st_mode & 07777);
  *made = std::make_unique<PosixFile>(fd);
  if (bits) (*made)->SetKnownBits(*bits);
  return kIoOk;
}

// A file of the folder, for reading: a link, a folder or any other kind of entry is refused, as
// by OpenRegular.
IoStatus OpenRegularAt(int dirFd, const char* name, std::unique_ptr<File>* file, EntryInfo* info) {
  const int fd = OpenAtRetrying(dirFd, name, O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return errno == ELOOP ? kIoAccessDenied : LastError(false);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kIoAccessDenied;
  }
  if (info) FillInfo(st, name, info);
  *file = std::make_unique<PosixFile>(fd);
  return kIoOk;
}

// A file of the folder `dirFd` (or a path, with AT_FDCWD) made or emptied for writing, as
// OpenRegular with CreateTruncate: a link, a folder or any other kind of entry in its place is
// refused and never written through.
IoStatus CreateRegularAt(int dirFd, const char* name, std::unique_ptr<File>* file,
                         EntryInfo* info) {
  // Nearly always a new file (a data file of a Send): made here, it is known to be a plain
  // empty file. Truncating a file on ext4 makes its close wait for its data to be written.
  int fd = OpenAtRetrying(dirFd, name, O_CLOEXEC | O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd >= 0) {
    if (info) FillInfo(S_IFREG | 0600, 0, 0, 0, LastComponent(name), info);
    *file = std::make_unique<PosixFile>(fd);
    return kIoOk;
  }
  if (errno != EEXIST) return LastError(true);
  // O_NONBLOCK: a fifo put in the file's place must not hang the open. The file is emptied only
  // once it is known to be a regular file.
  fd = OpenAtRetrying(dirFd, name, O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_WRONLY | O_CREAT, 0666);
  if (fd < 0) return errno == ELOOP ? kIoAccessDenied : LastError(true);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return kIoAccessDenied;
  }
  if (fcntl(fd, F_SETFL, O_WRONLY) != 0 || ftruncate(fd, 0) != 0) {
    IoStatus s = LastError(true);
    close(fd);
    return s;
  }
  if (info) {
    FillInfo(st, LastComponent(name), info);
    info->size = 0;
  }
  *file = std::make_unique<PosixFile>(fd);
  return kIoOk;
}

class PosixFolder : public Folder {
 public:
  explicit PosixFolder(int fd) : fd_(fd) {}
  ~PosixFolder() override { close(fd_); }
  int fd() const { return fd_; }

  IoStatus OpenRegular(const char* name, std::unique_ptr<File>* file, EntryInfo* info) override {
    return OpenRegularAt(fd_, name, file, info);
  }

  IoStatus CreateRegular(const char* name, std::unique_ptr<File>* file) override {
    return CreateRegularAt(fd_, name, file, nullptr);
  }

  bool ReadAhead(const char* name) override { return ReadAheadFileAt(fd_, name); }

  IoStatus CreateUnnamed(std::unique_ptr<File>* file) override {
    std::unique_ptr<PosixFile> made;
    int bits = madeBits_.load(std::memory_order_relaxed);
    if (IoStatus s = CreateUnnamedAt(fd_, ".", &made, &bits)) return s;
    madeBits_.store(bits, std::memory_order_relaxed);
    *file = std::move(made);
    return kIoOk;
  }

  IoStatus Remove(const char* name) override {
    return unlinkat(fd_, name, 0) == 0 ? kIoOk : LastError(true);
  }

 private:
  int fd_;
  std::atomic<int> madeBits_{-1};
};

IoStatus PosixFile::LinkInto(Folder& folder, const char* name) {
  PosixFolder* in = dynamic_cast<PosixFolder*>(&folder);
  if (in == nullptr) return kIoSystemError;
  return LinkTo(in->fd(), name);
}

// The record layout getdents64 fills in.
struct KernelDirent {
  uint64_t d_ino;
  int64_t d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// Reads the directory in large blocks straight from the kernel; entries are handed out as views
// into the block, so nothing is allocated per entry.
class PosixDirectoryReader : public DirectoryReader {
 public:
  explicit PosixDirectoryReader(int fd) : fd_(fd) {}
  ~PosixDirectoryReader() override { close(fd_); }

  bool Next(RawEntry* entry) override {
    for (;;) {
      if (pos_ >= length_) {
        if (finished_) return false;
        ssize_t n;
        do {
          n = getdents64(fd_, buffer_, sizeof buffer_);
        } while (n < 0 && errno == EINTR);
        if (n <= 0) {
          if (n < 0) failure_ = LastError(false);
          finished_ = true;
          return false;
        }
        pos_ = 0;
        length_ = size_t(n);
      }
      const char* record = buffer_ + pos_;
      const KernelDirent* d = reinterpret_cast<const KernelDirent*>(record);
      pos_ += d->d_reclen;
      const char* name = record + offsetof(KernelDirent, d_name);
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      entry->name = std::string_view(name);
      entry->inode = d->d_ino;
      switch (d->d_type) {
        case DT_REG:
          entry->kind = EntryKind::File;
          break;
        case DT_DIR:
          entry->kind = EntryKind::Folder;
          break;
        case DT_UNKNOWN:
          entry->kind = EntryKind::Unknown;
          break;
        default:
          entry->kind = EntryKind::Other;
          break;
      }
      return true;
    }
  }

  IoStatus Failure() const override { return failure_; }

  IoStatus Stat(const RawEntry& entry, EntryInfo* info) override {
    const char* name = entry.name.data();
    std::string copy;  // only when the caller passes a name that is not the block's own
    if (name < buffer_ || name >= buffer_ + sizeof buffer_) {
      copy.assign(entry.name);
      name = copy.c_str();
    }
    // statx asked for only what the engine uses costs a quarter less than a full fstatat, and
    // this call is made once for every entry of a scan.
    struct statx sx;
    constexpr unsigned kMask = STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME;
    if (statx(fd_, name, AT_SYMLINK_NOFOLLOW, kMask, &sx) != 0) return LastError(false);
    FillInfo(sx.stx_mode, int64_t(sx.stx_size), int64_t(sx.stx_mtime.tv_sec),
             uint64_t(makedev(sx.stx_dev_major, sx.stx_dev_minor)), entry.name, info);
    info->lastWriteNanoseconds = int32_t(sx.stx_mtime.tv_nsec);
    return kIoOk;
  }

 private:
  int fd_;
  size_t pos_ = 0;
  size_t length_ = 0;
  bool finished_ = false;
  IoStatus failure_ = kIoOk;
  alignas(8) char buffer_[32768];
};

// The access and creation flags of a mode (O_TRUNC is the caller's).
int OpenFlags(OpenMode mode) {
  switch (mode) {
    case OpenMode::Read:
      return O_RDONLY;
    case OpenMode::ReadWrite:
      return O_RDWR | O_CREAT;
    case OpenMode::CreateTruncate:
      return O_WRONLY | O_CREAT;
    case OpenMode::Append:
      return O_WRONLY | O_CREAT | O_APPEND;
  }
  return O_RDONLY;
}

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem(const DriveMap& drives, const Environment& env) : drives_(drives), env_(env) {}

  IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    const bool writing = mode != OpenMode::Read;
    int flags = O_CLOEXEC | OpenFlags(mode);
    if (mode == OpenMode::CreateTruncate) flags |= O_TRUNC;
    int fd = OpenRetrying(host.c_str(), flags, 0666);
    if (fd < 0) return LastError(writing);
    if (!writing) {
      // A folder opens for reading on Linux; as a file it is refused, as Windows does.
      struct stat st;
      if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return kIoAccessDenied;
      }
    }
    *file = std::make_unique<PosixFile>(fd);
    return kIoOk;
  }

  IoStatus OpenRegular(const std::string& path, OpenMode mode, std::unique_ptr<File>* file,
                       EntryInfo* info) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    if (mode == OpenMode::CreateTruncate)
      return CreateRegularAt(AT_FDCWD, host.c_str(), file, info);
    const bool writing = mode != OpenMode::Read;
    // O_NONBLOCK: a fifo put in the file's place must not hang the open.
    const int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | OpenFlags(mode);
    int fd = OpenRetrying(host.c_str(), flags, 0666);
    if (fd < 0) return errno == ELOOP ? kIoAccessDenied : LastError(writing);
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      return kIoAccessDenied;
    }
    // Reads of a regular file never wait on O_NONBLOCK, so a file opened to be read keeps it:
    // the Receive opens one data file for every file it brings in.
    if (mode != OpenMode::Read && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
      IoStatus s = LastError(writing);
      close(fd);
      return s;
    }
    if (info) FillInfo(st, LastComponent(host), info);
    *file = std::make_unique<PosixFile>(fd);
    return kIoOk;
  }

  IoStatus CreateUnnamed(const std::string& hostFolder, std::unique_ptr<File>* file) override {
    std::unique_ptr<PosixFile> made;
    if (IoStatus s = CreateUnnamedAt(AT_FDCWD, hostFolder.c_str(), &made, nullptr)) return s;
    *file = std::move(made);
    return kIoOk;
  }

  IoStatus SyncFileSystem(const std::string& path) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    int fd = OpenRetrying(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return LastError(true);
    IoStatus s = syncfs(fd) == 0 ? kIoOk : LastError(true);
    close(fd);
    return s;
  }

  IoStatus OpenFolder(const std::string& hostFolder, std::unique_ptr<Folder>* folder) override {
    int fd = OpenRetrying(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return errno == ELOOP || errno == ENOTDIR ? kIoAccessDenied : LastError(false);
    *folder = std::make_unique<PosixFolder>(fd);
    return kIoOk;
  }

  IoStatus OpenDirectory(const std::string& path,
                         std::unique_ptr<DirectoryReader>* reader) override {
    // A scan opens every folder by the name it just read, so the path as spelt nearly always
    // exists: try it before any case-folded lookup.
    constexpr int kFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    std::string host;
    if (IoStatus s = SpellHostPath(drives_, env_, path, &host)) return s;
    int fd = OpenRetrying(host.c_str(), kFlags);
    if (fd < 0 && errno == ENOENT && IsDrivePath(path)) {
      if (IoStatus s = Resolve(path, &host)) return s;
      fd = OpenRetrying(host.c_str(), kFlags);
    }
    if (fd < 0) return LastError(false);
    *reader = std::make_unique<PosixDirectoryReader>(fd);
    return kIoOk;
  }

  IoStatus Stat(const std::string& path, EntryInfo* info) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return LastError(false);
    FillInfo(st, LastComponent(host), info);
    return kIoOk;
  }

  IoStatus Rename(const std::string& from, const std::string& to) override {
    std::string hostFrom, hostTo;
    if (IoStatus s = Resolve(from, &hostFrom)) return s;
    if (IoStatus s = Resolve(to, &hostTo)) return s;
    return rename(hostFrom.c_str(), hostTo.c_str()) == 0 ? kIoOk : LastError(true);
  }

  IoStatus Link(const std::string& from, const std::string& to) override {
    std::string hostFrom, hostTo;
    if (IoStatus s = Resolve(from, &hostFrom)) return s;
    if (IoStatus s = Resolve(to, &hostTo)) return s;
    return link(hostFrom.c_str(), hostTo.c_str()) == 0 ? kIoOk : LastError(true);
  }

  IoStatus Remove(const std::string& path) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    return unlink(host.c_str()) == 0 ? kIoOk : LastError(true);
  }

  IoStatus MakeFolder(const std::string& path) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    return mkdir(host.c_str(), 0777) == 0 ? kIoOk : LastError(true);
  }

  IoStatus RemoveFolder(const std::string& path) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    return rmdir(host.c_str()) == 0 ? kIoOk : LastError(true);
  }

  IoStatus WriteFileAtomically(const std::string& path, std::string_view data) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    return WriteHostFileAtomically(host, data);
  }

  IoStatus FreeBytes(const std::string& path, int64_t* bytes) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    if (IsDrivePath(path) && drives_[path[0]].type == 'R' &&
        !RemovableRootHoldsDisk(DriveRoot(drives_, path[0], env_))) {
      return kIoNotFound;  // no disk in the drive
    }
    struct statvfs vfs;
    if (statvfs(host.c_str(), &vfs) != 0) return LastError(false);
    *bytes = int64_t(vfs.f_bavail) * int64_t(vfs.f_frsize);
    return kIoOk;
  }

  IoStatus SetLastWriteTime(const std::string& path, const LocalTime& time) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(FromLocalTime(time));
    times[1].tv_nsec = 0;
    if (utimensat(AT_FDCWD, host.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0) return LastError(true);
    return kIoOk;
  }

  IoStatus SetReadOnly(const std::string& path, bool readOnly) override {
    std::string host;
    if (IoStatus s = Resolve(path, &host)) return s;
    struct stat st;
    if (lstat(host.c_str(), &st) != 0) return LastError(false);
    if (S_ISLNK(st.st_mode)) return kIoAccessDenied;  // chmod would change the link's target
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? (mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (mode == (st.st_mode & 07777)) return kIoOk;
    return chmod(host.c_str(), mode) == 0 ? kIoOk : LastError(true);
  }

  IoStatus Resolve(const std::string& path, std::string* hostPath) override {
    return ResolvePath(drives_, env_, path, hostPath);
  }

  IoStatus ResolveStat(const std::string& path, std::string* hostPath, EntryInfo* info) override {
    if (IoStatus s = SpellHostPath(drives_, env_, path, hostPath)) return s;
    struct stat st;
    if (lstat(hostPath->c_str(), &st) != 0) {
      const int error = errno;
      if (!IsDrivePath(path)) return IoStatusFromErrno(error, false);
      const std::string exact = *hostPath;
      if (IoStatus s = ResolveAfterMiss(drives_, env_, path, exact, error, hostPath)) return s;
      // Nothing under another spelling either: the first look said it all.
      if (*hostPath == exact) return IoStatusFromErrno(error, false);
      if (lstat(hostPath->c_str(), &st) != 0) return LastError(false);
    }
    FillInfo(st, LastComponent(*hostPath), info);
    return kIoOk;
  }

  const DriveMap& Drives() const override { return drives_; }
  const Environment& Env() const override { return env_; }

 private:
  DriveMap drives_;
  Environment env_;
};

}  // namespace

std::unique_ptr<FileSystem> MakePosixFileSystem(const DriveMap& drives, const Environment& env) {
  return std::make_unique<PosixFileSystem>(drives, env);
}

IoStatus FileSystem::OpenRegular(const std::string& path, OpenMode mode,
                                 std::unique_ptr<File>* file, EntryInfo* info) {
  EntryInfo found;
  IoStatus s = Stat(path, &found);
  if (s == kIoOk && !(found.attributes & kAttrArchive)) return kIoAccessDenied;
  if (s != kIoOk && s != kIoNotFound) return s;
  if (IoStatus opened = Open(path, mode, file)) return opened;
  if (info) {
    *info = s == kIoOk ? found : EntryInfo();
    if (s != kIoOk || mode == OpenMode::CreateTruncate) {  // a plain file that is empty now
      info->attributes = kAttrArchive;
      info->size = 0;
    }
  }
  return kIoOk;
}

IoStatus FileSystem::SyncFileSystem(const std::string&) { return kIoOk; }

Folder* FileOfHeldFolder(FileSystem& files, HeldFolder& folder, std::string_view name,
                         std::string* path) {
  if (!folder.tried) {
    folder.tried = true;
    if (files.OpenFolder(folder.host, &folder.open) != kIoOk) folder.open.reset();
  }
  if (folder.open) {
    path->assign(name);
  } else {
    path->assign(folder.host);
    *path += '/';
    *path += name;
  }
  return folder.open.get();
}

IoStatus FileSystem::ResolveStat(const std::string& path, std::string* hostPath, EntryInfo* info) {
  if (IoStatus s = Resolve(path, hostPath)) return s;
  return Stat(*hostPath, info);
}

IoStatus ReadWholeFile(FileSystem& fs, const std::string& path, std::string* data) {
  data->clear();
  std::unique_ptr<File> file;
  if (IoStatus s = fs.Open(path, OpenMode::Read, &file)) return s;
  char buffer[65536];
  for (;;) {
    size_t got = 0;
    if (IoStatus s = file->Read(buffer, sizeof buffer, &got)) return s;
    if (got == 0) break;
    data->append(buffer, got);
  }
  return file->Close();
}

bool FileExists(FileSystem& fs, const std::string& path) {
  EntryInfo info;
  return fs.Stat(path, &info) == kIoOk && !(info.attributes & kAttrFolder);
}

}  // namespace px
