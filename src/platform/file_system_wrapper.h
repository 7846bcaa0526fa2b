// Forwarding bases for file systems and files that change a few calls of another one: every
// call goes to the wrapped object, so a fault injector or a read-only view overrides only the
// calls it changes and keeps working when the interface grows.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "platform/files.h"

namespace px {

// Owns the wrapped file.
class FileWrapper : public File {
 public:
  explicit FileWrapper(std::unique_ptr<File> base) : base_(std::move(base)) {}
  IoStatus Read(char* buffer, size_t size, size_t* got) override {
    return base_->Read(buffer, size, got);
  }
  IoStatus Write(const char* data, size_t size) override { return base_->Write(data, size); }
  IoStatus Seek(int64_t offset) override { return base_->Seek(offset); }
  IoStatus Flush() override { return base_->Flush(); }
  IoStatus Close() override { return base_->Close(); }
  IoStatus Truncate(int64_t size) override { return base_->Truncate(size); }
  IoStatus SetLastWriteTime(const LocalTime& time) override {
    return base_->SetLastWriteTime(time);
  }
  IoStatus SetExactTimeAndMode(int64_t seconds, int32_t nanoseconds, int32_t bits) override {
    return base_->SetExactTimeAndMode(seconds, nanoseconds, bits);
  }
  IoStatus LinkAs(const std::string& hostPath) override { return base_->LinkAs(hostPath); }
  // CopyFrom is left to the default (read and write): a copy inside the kernel would pass the
  // wrapper's Write by.

 protected:
  File& base() { return *base_; }

 private:
  std::unique_ptr<File> base_;
};

// Does not own the wrapped file system, which must outlive the wrapper.
class FileSystemWrapper : public FileSystem {
 public:
  explicit FileSystemWrapper(FileSystem* base) : base_(base) {}
  IoStatus Open(const std::string& path, OpenMode mode, std::unique_ptr<File>* file) override {
    return base_->Open(path, mode, file);
  }
  IoStatus CreateUnnamed(const std::string& hostFolder, std::unique_ptr<File>* file) override {
    return base_->CreateUnnamed(hostFolder, file);
  }
  IoStatus OpenDirectory(const std::string& path,
                         std::unique_ptr<DirectoryReader>* reader) override {
    return base_->OpenDirectory(path, reader);
  }
  IoStatus Stat(const std::string& path, EntryInfo* info) override {
    return base_->Stat(path, info);
  }
  IoStatus Rename(const std::string& from, const std::string& to) override {
    return base_->Rename(from, to);
  }
  IoStatus Remove(const std::string& path) override { return base_->Remove(path); }
  IoStatus Link(const std::string& from, const std::string& to) override {
    return base_->Link(from, to);
  }
  IoStatus MakeFolder(const std::string& path) override { return base_->MakeFolder(path); }
  IoStatus RemoveFolder(const std::string& path) override { return base_->RemoveFolder(path); }
  IoStatus WriteFileAtomically(const std::string& path, std::string_view data) override {
    return base_->WriteFileAtomically(path, data);
  }
  IoStatus FreeBytes(const std::string& path, int64_t* bytes) override {
    return base_->FreeBytes(path, bytes);
  }
  IoStatus SyncFileSystem(const std::string& path) override { return base_->SyncFileSystem(path); }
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

 protected:
  FileSystem& base() { return *base_; }

 private:
  FileSystem* base_;
};

}  // namespace px
