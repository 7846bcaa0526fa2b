// A FileSystem for failure tests: it passes every call to a wrapped FileSystem (usually the real
// one of a test tree) and fails the calls a test names, so disk-full, unreadable and locked
// files can be staged without special mounts or root rights.
//
// clang-format off
//   FaultyFileSystem faulty(computer.files.get());
//   faulty.SetWriteQuota(1000);                      // the disk is full after 1000 more bytes
//   faulty.FailOpen("CONTROL.0001", kIoAccessDenied);
//   faulty.FailAfterBytes(FileCall::Read, 10, kIoReadError, "TXexcl.dat");  // byte 11 is unreadable
//   faulty.FailOnCall(FileCall::Flush, 2, kIoWriteError);  // the second Flush of any file fails
//   ctx.files = &faulty;
// clang-format on
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system_wrapper.h"

namespace px {

enum class FileCall { Read, Write, Flush, Close };

class FaultyFileSystem : public FileSystemWrapper {
 public:
  explicit FaultyFileSystem(FileSystem* base) : FileSystemWrapper(base) {}

  // From now on at most `bytes` more bytes are written, through File::Write of files opened
  // here and through WriteFileAtomically. A Write that does not fit writes the part that fits
  // and fails with kIoDiskFull (608); WriteFileAtomically that does not fit writes nothing and
  // fails with 608. FreeBytes reports no more than the rest of the quota. Negative: no quota.
  // Like a disk, the quota grows again by what Remove, File::Truncate and the file replaced by
  // WriteFileAtomically free (so a quota models a small disk whose files are also removed).
  void SetWriteQuota(int64_t bytes) { quota_ = bytes; }
  int64_t QuotaLeft() const { return quota_; }

  // Open fails with `status` for every path that contains `text` (as given or as resolved to a
  // host path). An empty text fails every Open. The fault stays until ClearFaults.
  void FailOpen(std::string_view text, IoStatus status);
  // Open fails with `status` for exactly this path (as given or as resolved).
  void FailOpenExactly(std::string_view path, IoStatus status);
  // Rename / Remove fail with `status` when one of their paths contains `text` (empty: always).
  void FailRename(IoStatus status, std::string_view text = "");
  void FailRemove(IoStatus status, std::string_view text = "");
  // WriteFileAtomically fails with `status`, writing nothing, for paths containing `text`: the
  // next `times` calls (negative: until ClearFaults).
  void FailAtomicWrite(IoStatus status, std::string_view text = "", int times = -1);
  // Faults on the calls of the files opened here (also those opened before the fault was set),
  // counted over the files whose path (as opened or as resolved) contains `pathText` (empty:
  // every file). Once a fault fires, `times` calls fail, the first included, and then the fault
  // is spent and calls pass again, so a Retry succeeds; negative `times`: every later call fails.
  //
  // Read or Write: `bytes` bytes pass, summed over the matching files, and the call that crosses
  // the mark fails. It still moves the bytes below the mark: a Write writes them and fails; a
  // Read returns them and the next Read fails.
  void FailAfterBytes(FileCall call, int64_t bytes, IoStatus status, std::string_view pathText = "",
                      int times = 1);
  // Any call: the `nth` matching call (1 is the first) fails without doing anything, except that
  // a failing Close still closes the file, as close(2) does.
  void FailOnCall(FileCall call, int nth, IoStatus status, std::string_view pathText = "",
                  int times = 1);
  // Lifts every fault and the quota.
  void ClearFaults();

  // How many calls failed because of a fault set here.
  int injectedFailures() const { return injectedFailures_; }

  IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override;
  // The file's path, for the faults, is its folder.
  IoStatus CreateUnnamed(const std::string& hostFolder, std::unique_ptr<File>* file) override;
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus Remove(const std::string& path) override;
  IoStatus WriteFileAtomically(const std::string& path, std::string_view data) override;
  IoStatus FreeBytes(const std::string& path, int64_t* bytes) override;

 private:
  friend class FaultyFile;

  struct PathFault {
    bool active = false;
    bool exact = false;
    std::string text;
    IoStatus status = kIoOk;
    int times = -1;
  };
  struct FileFault {
    FileCall call;
    std::string pathText;
    int64_t afterBytes;  // negative: by call number
    int onCall;
    IoStatus status;
    int times;
  };
  struct ArmedFileFault {
    FileFault fault;
    int64_t bytesPassed = 0;
    int callsSeen = 0;
    int failuresLeft = 0;  // while firing; -1 for ever
    bool fired = false;
  };
  bool Matches(const PathFault& fault, const std::string& path);
  // Counts a failure of a path fault and spends it when its times are used up.
  IoStatus Fire(PathFault& fault);
  // The bytes of a write of `size` that fit into the quota; counts them as written.
  size_t TakeQuota(size_t size);
  // Gives the quota back what `path` holds beyond `keptBytes`.
  void GiveBackQuota(const std::string& path, int64_t keptBytes);

  // The files opened here may be written from two threads (a Receive names new files on a
  // second one); the faults and the quota are shared.
  std::mutex mutex_;
  int64_t quota_ = -1;
  PathFault openFault_;
  PathFault renameFault_;
  PathFault removeFault_;
  PathFault atomicWriteFault_;
  std::vector<ArmedFileFault> fileFaults_;
  int injectedFailures_ = 0;
};

}  // namespace px
