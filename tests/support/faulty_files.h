// A FileSystem for failure tests: it passes every call to a wrapped FileSystem (usually the real
// one of a test tree) and fails the calls a test names, so disk-full, unreadable and locked
// files can be staged without special mounts or root rights.
//
//   FaultyFileSystem faulty(computer.files.get());
//   faulty.SetWriteQuota(1000);                   // the disk is full after 1000 more bytes
//   faulty.FailOpen("CONTROL.0001", kIoAccessDenied);
//   ctx.files = &faulty;
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/files.h"

namespace px {

class FaultyFileSystem : public FileSystem {
 public:
  explicit FaultyFileSystem(FileSystem* base) : base_(base) {}

  // From now on at most `bytes` more bytes are written, through File::Write of files opened
  // here and through WriteFileAtomically. A Write that does not fit writes the part that fits
  // and fails with kIoDiskFull (608); WriteFileAtomically that does not fit writes nothing and
  // fails with 608. FreeBytes reports no more than the rest of the quota. Negative: no quota.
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
  // Lifts every fault and the quota.
  void ClearFaults();

  // How many calls failed because of a fault set here.
  int injectedFailures() const { return injectedFailures_; }

  IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override;
  IoStatus OpenDirectory(const std::string& path,
                         std::unique_ptr<DirectoryReader>* reader) override {
    return base_->OpenDirectory(path, reader);
  }
  IoStatus Stat(const std::string& path, EntryInfo* info) override {
    return base_->Stat(path, info);
  }
  IoStatus Rename(const std::string& from, const std::string& to) override;
  IoStatus Remove(const std::string& path) override;
  IoStatus MakeFolder(const std::string& path) override { return base_->MakeFolder(path); }
  IoStatus RemoveFolder(const std::string& path) override { return base_->RemoveFolder(path); }
  IoStatus WriteFileAtomically(const std::string& path, std::string_view data) override;
  IoStatus FreeBytes(const std::string& path, int64_t* bytes) override;
  IoStatus SetLastWriteTime(const std::string& path, const LocalTime& time) override {
    return base_->SetLastWriteTime(path, time);
  }
  IoStatus SetReadOnly(const std::string& path, bool readOnly) override {
    return base_->SetReadOnly(path, readOnly);
  }
  IoStatus Resolve(const std::string& path, std::string* hostPath) override {
    return base_->Resolve(path, hostPath);
  }
  const DriveMap& Drives() const override { return base_->Drives(); }
  const Environment& Env() const override { return base_->Env(); }

 private:
  friend class FaultyFile;

  struct PathFault {
    bool active = false;
    bool exact = false;
    std::string text;
    IoStatus status = kIoOk;
  };
  bool Matches(const PathFault& fault, const std::string& path);
  // The bytes of a write of `size` that fit into the quota; counts them as written.
  size_t TakeQuota(size_t size);

  FileSystem* base_;
  int64_t quota_ = -1;
  PathFault openFault_;
  PathFault renameFault_;
  PathFault removeFault_;
  int injectedFailures_ = 0;
};

}  // namespace px
