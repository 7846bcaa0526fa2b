#include "support/faulty_files.h"

namespace px {

// A file of the wrapped file system whose writes count against the quota.
class FaultyFile : public File {
 public:
  FaultyFile(FaultyFileSystem* owner, std::unique_ptr<File> base)
      : owner_(owner), base_(std::move(base)) {}
  IoStatus Read(char* buffer, size_t size, size_t* got) override {
    return base_->Read(buffer, size, got);
  }
  IoStatus Write(const char* data, size_t size) override {
    const size_t fits = owner_->TakeQuota(size);
    if (fits > 0) {
      if (IoStatus s = base_->Write(data, fits)) return s;
    }
    if (fits < size) {
      ++owner_->injectedFailures_;
      return kIoDiskFull;
    }
    return kIoOk;
  }
  IoStatus Seek(int64_t offset) override { return base_->Seek(offset); }
  IoStatus Close() override { return base_->Close(); }

 private:
  FaultyFileSystem* owner_;
  std::unique_ptr<File> base_;
};

void FaultyFileSystem::FailOpen(std::string_view text, IoStatus status) {
  openFault_ = PathFault{true, false, std::string(text), status};
}

void FaultyFileSystem::FailOpenExactly(std::string_view path, IoStatus status) {
  openFault_ = PathFault{true, true, std::string(path), status};
}

void FaultyFileSystem::FailRename(IoStatus status, std::string_view text) {
  renameFault_ = PathFault{true, false, std::string(text), status};
}

void FaultyFileSystem::FailRemove(IoStatus status, std::string_view text) {
  removeFault_ = PathFault{true, false, std::string(text), status};
}

void FaultyFileSystem::ClearFaults() {
  quota_ = -1;
  openFault_ = PathFault{};
  renameFault_ = PathFault{};
  removeFault_ = PathFault{};
}

bool FaultyFileSystem::Matches(const PathFault& fault, const std::string& path) {
  if (!fault.active) return false;
  std::string host;
  if (base_->Resolve(path, &host) != kIoOk) host = path;
  for (const std::string* candidate : {&path, static_cast<const std::string*>(&host)}) {
    if (fault.exact ? *candidate == fault.text : candidate->find(fault.text) != std::string::npos)
      return true;
  }
  return false;
}

size_t FaultyFileSystem::TakeQuota(size_t size) {
  if (quota_ < 0) return size;
  const size_t fits = size_t(quota_) < size ? size_t(quota_) : size;
  quota_ -= int64_t(fits);
  return fits;
}

IoStatus FaultyFileSystem::Open(const std::string& path, OpenMode mode,
                                std::unique_ptr<File>* file) {
  if (Matches(openFault_, path)) {
    ++injectedFailures_;
    return openFault_.status;
  }
  std::unique_ptr<File> base;
  if (IoStatus s = base_->Open(path, mode, &base)) return s;
  *file = std::make_unique<FaultyFile>(this, std::move(base));
  return kIoOk;
}

IoStatus FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  if (Matches(renameFault_, from) || Matches(renameFault_, to)) {
    ++injectedFailures_;
    return renameFault_.status;
  }
  return base_->Rename(from, to);
}

IoStatus FaultyFileSystem::Remove(const std::string& path) {
  if (Matches(removeFault_, path)) {
    ++injectedFailures_;
    return removeFault_.status;
  }
  return base_->Remove(path);
}

IoStatus FaultyFileSystem::WriteFileAtomically(const std::string& path, std::string_view data) {
  if (quota_ >= 0 && int64_t(data.size()) > quota_) {
    ++injectedFailures_;
    return kIoDiskFull;
  }
  TakeQuota(data.size());
  return base_->WriteFileAtomically(path, data);
}

IoStatus FaultyFileSystem::FreeBytes(const std::string& path, int64_t* bytes) {
  if (IoStatus s = base_->FreeBytes(path, bytes)) return s;
  if (quota_ >= 0 && quota_ < *bytes) *bytes = quota_;
  return kIoOk;
}

}  // namespace px
