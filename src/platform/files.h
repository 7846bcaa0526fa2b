// The file layer: the only way the engine touches files and folders. Paths are either host paths
// ("/home/ann/x") or drive-letter paths ("C:\Docs\x.txt", resolved through the drive map with
// case folding, see drives.h). Every failure is an IoStatus (io_status.h).
//
// Attribute bits as the engine knows them: read-only = the owner has no write permission;
// hidden = the name begins with "."; system = anything that is neither a regular file nor a
// folder (links, fifos, sockets, devices); folder; archive = every regular file; volume label
// never. Walks never follow symbolic links.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/drives.h"
#include "platform/io_status.h"
#include "platform/local_time.h"

namespace px {

constexpr uint16_t kAttrReadOnly = 0x01;
constexpr uint16_t kAttrHidden = 0x02;
constexpr uint16_t kAttrSystem = 0x04;
constexpr uint16_t kAttrVolumeLabel = 0x08;
constexpr uint16_t kAttrFolder = 0x10;
constexpr uint16_t kAttrArchive = 0x20;

enum class EntryKind : uint8_t { Unknown, File, Folder, Other };

struct EntryInfo {
  int64_t size = 0;                  // bytes, 64-bit
  int64_t lastWrite = 0;             // seconds since the epoch
  int32_t lastWriteNanoseconds = 0;  // and the nanoseconds after them
  uint16_t permissions = 0;          // mode & 07777
  LocalTime lastWriteLocal;
  uint16_t attributes = 0;
  uint64_t device = 0;  // st_dev, so that walks stay on one filesystem
  uint64_t inode = 0;   // st_ino where FileSystem::Stat gives it (0 from directory walks)
};

// One directory entry as the enumeration yields it: the name (valid until the next call of
// Next) and a kind hint from the directory itself (Unknown when the filesystem gives none).
struct RawEntry {
  std::string_view name;
  EntryKind kind = EntryKind::Unknown;
  uint64_t inode = 0;  // as the listing gives it (0 where it does not)
};

// An open directory. "." and ".." are never returned.
class DirectoryReader {
 public:
  virtual ~DirectoryReader() = default;
  // False at the end of the directory or when reading it fails (see Failure).
  virtual bool Next(RawEntry* entry) = 0;
  // kIoOk, or why Next stopped before the end of the directory (an I/O error).
  virtual IoStatus Failure() const { return kIoOk; }
  // Size, times and attributes of the entry just returned, without following a link.
  virtual IoStatus Stat(const RawEntry& entry, EntryInfo* info) = 0;
};

class Folder;

// An open file, read or written sequentially. Not buffered: callers read and write in blocks
// (see core/text_io.h).
class File {
 public:
  virtual ~File() = default;
  // Reads up to `size` bytes; *got == 0 with kIoOk means the end of the file.
  virtual IoStatus Read(char* buffer, size_t size, size_t* got) = 0;
  virtual IoStatus Write(const char* data, size_t size) = 0;
  virtual IoStatus Seek(int64_t offset) = 0;  // from the start
  // Writes `size` bytes at `offset` from the start; where the position is left afterwards is
  // not said. One call where the file can (pwrite), else Seek and Write.
  virtual IoStatus WriteAt(int64_t offset, const char* data, size_t size) {
    if (IoStatus s = Seek(offset)) return s;
    return Write(data, size);
  }
  // Starts writing `size` bytes from `offset` to the disk without waiting for them, so that the
  // disk works while the next bytes are copied and a later Flush or sync has less left to do.
  // Says nothing about durability. Does nothing where a file cannot.
  virtual void StartWriteBack(int64_t offset, int64_t size) { (void)offset, (void)size; }
  // Makes what was written so far durable on the disk (fsync), so that a medium taken out after
  // a successful Flush holds it. A file that holds nothing unwritten need not override it.
  virtual IoStatus Flush() { return kIoOk; }
  virtual IoStatus Close() = 0;  // also reports a failure the kernel delayed
  // Cuts the file to `size` bytes (never longer) in place: on a full disk there is no room for a
  // copy. The position is left where it was. kIoSystemError where a file cannot.
  virtual IoStatus Truncate(int64_t size) {
    (void)size;
    return kIoSystemError;
  }
  // Copies `size` bytes from the position of `source` to this file's position inside the kernel
  // (copy_file_range), both positions moving on; *copied tells how many arrived, also on a
  // failure (kIoEndOfFile: the source ended first). False when the two files cannot be copied
  // so (other kinds of File, or a filesystem that refuses it); nothing was copied then and the
  // caller reads and writes instead.
  virtual bool CopyFrom(File& source, int64_t size, int64_t* copied, IoStatus* status) {
    (void)source, (void)size, (void)status;
    *copied = 0;
    return false;
  }
  // Gives the file, written in full, its last-write time. kIoSystemError where a file cannot.
  virtual IoStatus SetLastWriteTime(const LocalTime& time) {
    (void)time;
    return kIoSystemError;
  }
  // Gives the file, written in full, an exact last-write time (UTC) and, with `bits` >= 0, those
  // permission bits. kIoSystemError where a file cannot.
  virtual IoStatus SetExactTimeAndMode(int64_t seconds, int32_t nanoseconds, int32_t bits) {
    (void)seconds, (void)nanoseconds, (void)bits;
    return kIoSystemError;
  }
  // Gives a file made by FileSystem::CreateUnnamed the name `hostPath`; an entry already there
  // is kept and the call fails with kIoExists. Other files: kIoSystemError.
  virtual IoStatus LinkAs(const std::string& hostPath) {
    (void)hostPath;
    return kIoSystemError;
  }
  // LinkAs by the name `name` in `folder` (of the same FileSystem).
  virtual IoStatus LinkInto(Folder& folder, const char* name) {
    (void)folder, (void)name;
    return kIoSystemError;
  }
};

// A host folder held open, whose files are opened, made and removed by their names alone: a
// Receive does that for thousands of files of one folder, and their paths would each be walked
// again from the root. What happens to the folder's path meanwhile does not move it. The
// operations may be used from several threads at once.
class Folder {
 public:
  virtual ~Folder() = default;
  // FileSystem::OpenRegular for reading the file `name` of this folder.
  virtual IoStatus OpenRegular(const char* name, std::unique_ptr<File>* file, EntryInfo* info) = 0;
  // FileSystem::OpenRegular with CreateTruncate of the file `name` of this folder: a Send makes
  // its data files so, one after another in the one folder. kIoSystemError where a folder cannot.
  virtual IoStatus CreateRegular(const char* name, std::unique_ptr<File>* file) {
    (void)name, (void)file;
    return kIoSystemError;
  }
  // ReadAheadHostFile (platform/host_files.h) of the file `name` of this folder: true when the
  // start of the file is in the cache already, or the hint cannot be given.
  virtual bool ReadAhead(const char* name) {
    (void)name;
    return true;
  }
  // FileSystem::CreateUnnamed in this folder.
  virtual IoStatus CreateUnnamed(std::unique_ptr<File>* file) = 0;
  // FileSystem::Remove of the file `name` of this folder.
  virtual IoStatus Remove(const char* name) = 0;
};

// A folder whose files are opened one after another by their names (the files a Send reads):
// held open from the first of them on, so that each costs a lookup of its name alone, or, where
// it cannot be held, reached by host paths.
struct HeldFolder {
  std::string host;  // the folder's host path; empty when it did not resolve
  std::unique_ptr<Folder> open;
  bool tried = false;  // opened, or found not to be holdable, since `host` was set
};

enum class OpenMode : uint8_t {
  Read,            // must exist
  ReadWrite,       // created when missing, kept as it is
  CreateTruncate,  // created or emptied
  Append,          // created when missing, writes go to the end
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) = 0;
  // Opens a regular file without following a symbolic link in the last component: a link, a
  // folder or any other kind of entry is refused with kIoAccessDenied and never written through.
  // For the files of a Transfer Disk and the sources of a Send, which must be what they seem.
  // The default checks with Stat first; the POSIX layer checks the opened file itself. `info`,
  // when given, receives the size, times and attributes of the file opened.
  virtual IoStatus OpenRegular(const std::string& path, OpenMode mode, std::unique_ptr<File>* file,
                               EntryInfo* info = nullptr);
  // Makes a file without a name in the host folder `hostFolder`, for writing; it exists on the
  // disk only once File::LinkAs names it, so a crash before that leaves nothing behind. Fails
  // (kIoSystemError by default) where the filesystem cannot.
  virtual IoStatus CreateUnnamed(const std::string& hostFolder, std::unique_ptr<File>* file) {
    (void)hostFolder, (void)file;
    return kIoSystemError;
  }
  // Holds the folder at the host path `hostFolder` open (a symbolic link is refused with
  // kIoAccessDenied). kIoSystemError by default: callers then use paths.
  virtual IoStatus OpenFolder(const std::string& hostFolder, std::unique_ptr<Folder>* folder) {
    (void)hostFolder, (void)folder;
    return kIoSystemError;
  }
  virtual IoStatus OpenDirectory(const std::string& path,
                                 std::unique_ptr<DirectoryReader>* reader) = 0;
  virtual IoStatus Stat(const std::string& path, EntryInfo* info) = 0;  // does not follow links
  virtual IoStatus Rename(const std::string& from, const std::string& to) = 0;  // replaces `to`
  virtual IoStatus Remove(const std::string& path) = 0;                         // a file
  // A second name for the file `from` (a hard link); `to` must not exist. kIoSystemError by
  // default.
  virtual IoStatus Link(const std::string& from, const std::string& to) {
    (void)from, (void)to;
    return kIoSystemError;
  }
  virtual IoStatus MakeFolder(const std::string& path) = 0;
  virtual IoStatus RemoveFolder(const std::string& path) = 0;  // an empty folder
  // Writes the whole file through a temporary file in the same folder, fsync and rename, so a
  // crash leaves either the old or the new content.
  virtual IoStatus WriteFileAtomically(const std::string& path, std::string_view data) = 0;
  virtual IoStatus FreeBytes(const std::string& path, int64_t* bytes) = 0;  // statvfs
  // Writes everything the filesystem that holds `path` has cached to its medium (syncfs), so a
  // removable disk can be pulled. The default does nothing.
  virtual IoStatus SyncFileSystem(const std::string& path);
  virtual IoStatus SetLastWriteTime(const std::string& path, const LocalTime& time) = 0;
  // Read-only clears the write bits; clearing it gives the owner write permission back.
  virtual IoStatus SetReadOnly(const std::string& path, bool readOnly) = 0;
  // Host path of a drive-letter path (see ResolvePath); host paths pass unchanged.
  virtual IoStatus Resolve(const std::string& path, std::string* hostPath) = 0;
  // Resolve, and Stat of what the host path names (a link not followed). Where the path exists
  // as spelt, the one look that finds it tells what is there.
  virtual IoStatus ResolveStat(const std::string& path, std::string* hostPath, EntryInfo* info);
  virtual const DriveMap& Drives() const = 0;
  virtual const Environment& Env() const = 0;
};

// The file `name` (a plain name) of `folder`: returns the folder held open, with `*path` set to
// `name`, or null where it cannot be held, with `*path` the file's host path.
Folder* FileOfHeldFolder(FileSystem& files, HeldFolder& folder, std::string_view name,
                         std::string* path);

// The real file system over POSIX calls, with the given drive map.
std::unique_ptr<FileSystem> MakePosixFileSystem(const DriveMap& drives, const Environment& env);

// Reads a whole file into `data` (for small files: settings, records).
IoStatus ReadWholeFile(FileSystem& fs, const std::string& path, std::string* data);

// True when an entry that is not a folder exists at `path` (links are not followed).
bool FileExists(FileSystem& fs, const std::string& path);

}  // namespace px
