// Transfer Disks of a chosen size without mounting anything, so disk-full cases also run
// unprivileged (and in the sanitizer build): the files under the folder the Transfer Drive points
// at ("the stick") count against `capacity` in blocks of 4096 bytes, as on tmpfs. A write that
// does not fit writes the blocks that fit and fails with 608 (No space left on device); FreeBytes
// of the stick tells what is left; removing or cutting a file frees its blocks. Everything else
// passes to the wrapped file system unchanged.
#pragma once
#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>

#include "platform/file_system_wrapper.h"

namespace px {

class SmallDisks : public FileSystemWrapper {
 public:
  static constexpr int64_t kBlock = 4096;

  SmallDisks(FileSystem* base, std::string stick, int64_t capacity)
      : FileSystemWrapper(base), stick_(std::move(stick)), capacity_(capacity) {}

  // Blocks in use on the disk in the drive (the folder the stick points at), in bytes.
  int64_t Used() const { return UsedBelow(stick_); }
  int64_t Left() const { return capacity_ - Used(); }

  IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override;
  IoStatus WriteFileAtomically(const std::string& path, std::string_view data) override {
    if (!OnStick(path)) return FileSystemWrapper::WriteFileAtomically(path, data);
    EntryInfo old;
    const int64_t freed = Stat(path, &old) == kIoOk ? Blocks(old.size) : 0;
    if (Blocks(int64_t(data.size())) > Left() + freed) return kIoDiskFull;
    return FileSystemWrapper::WriteFileAtomically(path, data);
  }
  IoStatus FreeBytes(const std::string& path, int64_t* bytes) override {
    if (IoStatus s = FileSystemWrapper::FreeBytes(path, bytes)) return s;
    if (OnStick(path)) *bytes = Left() > 0 ? Left() : 0;
    return kIoOk;
  }

  static int64_t Blocks(int64_t size) { return (size + kBlock - 1) / kBlock * kBlock; }

  bool OnStick(const std::string& path) {
    std::string host;
    if (Resolve(path, &host) != kIoOk) return false;
    return host.compare(0, stick_.size(), stick_) == 0 &&
           (host.size() == stick_.size() || host[stick_.size()] == '/');
  }

 private:
  static int64_t UsedBelow(const std::string& folder) {
    int64_t used = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    while (dirent* d = readdir(dir)) {
      const std::string name = d->d_name;
      if (name == "." || name == "..") continue;
      struct stat st;
      if (lstat((folder + "/" + name).c_str(), &st) != 0) continue;
      used += S_ISDIR(st.st_mode) ? UsedBelow(folder + "/" + name) : Blocks(int64_t(st.st_size));
    }
    closedir(dir);
    return used;
  }

  std::string stick_;
  int64_t capacity_;
};

// A file on the stick: writes grow it only by the blocks that are left.
class SmallDiskFile : public FileWrapper {
 public:
  SmallDiskFile(SmallDisks* disks, std::unique_ptr<File> base, int64_t size)
      : FileWrapper(std::move(base)), disks_(disks), size_(size) {}
  IoStatus Write(const char* data, size_t size) override {
    const int64_t end = pos_ + int64_t(size);
    const int64_t grow = end > size_ ? SmallDisks::Blocks(end) - SmallDisks::Blocks(size_) : 0;
    size_t fits = size;
    if (grow > disks_->Left()) {
      const int64_t room = SmallDisks::Blocks(size_) + (disks_->Left() > 0 ? disks_->Left() : 0);
      fits = room > pos_ ? size_t(room - pos_) : 0;
      if (fits > size) fits = size;
    }
    if (fits > 0) {
      if (IoStatus s = base().Write(data, fits)) return s;
      pos_ += int64_t(fits);
      if (pos_ > size_) size_ = pos_;
    }
    return fits < size ? kIoDiskFull : kIoOk;
  }
  IoStatus Read(char* buffer, size_t size, size_t* got) override {
    IoStatus s = base().Read(buffer, size, got);
    if (s == kIoOk) pos_ += int64_t(*got);
    return s;
  }
  IoStatus Seek(int64_t offset) override {
    IoStatus s = base().Seek(offset);
    if (s == kIoOk) pos_ = offset;
    return s;
  }
  IoStatus Truncate(int64_t size) override {
    IoStatus s = base().Truncate(size);
    if (s == kIoOk) size_ = size;
    return s;
  }

 private:
  SmallDisks* disks_;
  int64_t size_;
  int64_t pos_ = 0;
};

inline IoStatus SmallDisks::Open(const std::string& path, OpenMode mode,
                                 std::unique_ptr<File>* file) {
  if (mode == OpenMode::Read || !OnStick(path)) return FileSystemWrapper::Open(path, mode, file);
  std::unique_ptr<File> opened;
  if (IoStatus s = FileSystemWrapper::Open(path, mode, &opened)) return s;
  EntryInfo info;
  const int64_t size = Stat(path, &info) == kIoOk ? info.size : 0;
  auto wrapped = std::make_unique<SmallDiskFile>(this, std::move(opened), size);
  if (mode == OpenMode::Append) wrapped->Seek(size);
  *file = std::move(wrapped);
  return kIoOk;
}

}  // namespace px
