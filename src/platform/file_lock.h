// A lock that dies with its process: flock(2) on a file or a folder. Used to keep a second Send
// or Receive off the same computer and off the same Transfer Disk; a killed run leaves nothing
// to clean up, since the kernel drops the lock with the process.
#pragma once
#include <string>

#include "platform/io_status.h"

namespace px {

class FileLock {
 public:
  FileLock() = default;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock() { Release(); }

  // Takes the lock on `hostPath` without waiting: a folder is locked as it is, a file is created
  // when missing. kIoOk when taken (also when this object holds it already); kIoExists when
  // another open of it holds it (another process, or another FileLock); else why it failed.
  IoStatus TryLock(const std::string& hostPath, bool folder);
  void Release();
  bool held() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace px
