/*
 * Implements the fault-injecting file system. FaultyFileSystem checks path faults on Open,
 * CreateUnnamed, Rename, Remove and WriteFileAtomically before passing the call to the wrapped
 * file system, and wraps each opened file in a FaultyFile. Before a Read, Write, Flush or Close, a
 * FaultyFile checks the shared call faults in fileFaults_, counts the bytes that pass towards
 * byte-mark faults and charges writes to the shared quota. The quota, the call faults and
 * injectedFailures_ are changed under the owner's mutex, since files may be written from two
 * threads. Files hold a raw pointer to the owner, so the owner must outlive them.
 */
#include "support/faulty_files.h"

#include <algorithm>

namespace px {

// A file of the wrapped file system whose calls pass the faults and whose writes count against
// the quota.
class FaultyFile : public FileWrapper {
 public:
  // Keeps both the path as opened and its resolved host path, so a fault's text can match either.
  FaultyFile(FaultyFileSystem* owner, std::unique_ptr<File> base, std::string path,
             std::string host)
      : FileWrapper(std::move(base)),
        owner_(owner),
        path_(std::move(path)),
        host_(std::move(host)) {}

  IoStatus Read(char* buffer, size_t size, size_t* got) override {
    *got = 0;
    size_t allowed = size;
    // Check may lower allowed, so a Read that crosses a byte mark returns only the bytes below the
    // mark and the next Read fails.
    if (IoStatus fault = Check(FileCall::Read, size, &allowed)) return fault;
    IoStatus status = base().Read(buffer, allowed, got);
    // Only successful reads count towards byte marks.
    if (status == kIoOk) CountPassed(FileCall::Read, *got);
    return status;
  }

  IoStatus Write(const char* data, size_t size) override {
    size_t allowed = size;
    // The fault is checked first but returned only after the bytes below a mark are written.
    // Example: mark 10 with 4 bytes passed; a Write of 10 writes 6 bytes, then fails.
    const IoStatus fault = Check(FileCall::Write, size, &allowed);
    const size_t fits = owner_->TakeQuota(allowed);
    if (fits > 0) {
      if (IoStatus s = base().Write(data, fits)) return s;
      CountPassed(FileCall::Write, fits);
    }
    if (fault != kIoOk) return fault;
    // Fewer bytes fit than asked: the quota ran out, so the call fails with kIoDiskFull after
    // writing what fit; Fail changes injectedFailures_, hence the lock.
    if (fits < size) {
      std::lock_guard lock(owner_->mutex_);
      return Fail(kIoDiskFull);
    }
    return kIoOk;
  }

  IoStatus Truncate(int64_t size) override {
    // The quota gets back what the file held beyond the new size, measured before the base
    // truncate.
    owner_->GiveBackQuota(host_, size);
    return base().Truncate(size);
  }

  IoStatus Flush() override {
    size_t none = 0;
    if (IoStatus fault = Check(FileCall::Flush, 0, &none)) return fault;
    return base().Flush();
  }

  // A failed close still releases the file, as close(2) does.
  IoStatus Close() override {
    // The base close runs first, and its status is returned only if no fault fires.
    const IoStatus status = base().Close();
    size_t none = 0;
    if (IoStatus fault = Check(FileCall::Close, 0, &none)) return fault;
    return status;
  }

 private:
  bool Matches(const FaultyFileSystem::FileFault& fault, FileCall call) const {
    // Substring match on either path; an empty pathText matches every file.
    return fault.call == call && (path_.find(fault.pathText) != std::string::npos ||
                                  host_.find(fault.pathText) != std::string::npos);
  }

  // The status the call fails with (kIoOk: it passes); lowers *allowed to the bytes that may
  // still move before a byte mark.
  IoStatus Check(FileCall call, size_t size, size_t* allowed) {
    // Faults are tried in the order they were set, and the first that fires decides the status.
    std::lock_guard lock(owner_->mutex_);
    for (FaultyFileSystem::ArmedFileFault& armed : owner_->fileFaults_) {
      const FaultyFileSystem::FileFault& fault = armed.fault;
      if (!Matches(fault, call)) continue;
      // A fired fault keeps failing while failuresLeft is positive or -1; at 0 it is spent and the
      // call passes.
      if (armed.fired) {
        if (armed.failuresLeft == 0) continue;  // spent
        if (armed.failuresLeft > 0) --armed.failuresLeft;
        return Fail(fault.status);
      }
      const bool byBytes =
          fault.afterBytes >= 0 && (call == FileCall::Read || call == FileCall::Write);
      if (byBytes) {
        const int64_t left = fault.afterBytes - armed.bytesPassed;
        // The call stays at or below the mark, so this fault lets it pass.
        if (int64_t(size) <= left) continue;
        if (call == FileCall::Read && left > 0) {  // hand out what is left; the next Read fails
          *allowed = std::min(*allowed, size_t(left));
          continue;
        }
        *allowed = std::min(*allowed, size_t(left));
      } else if (++armed.callsSeen < fault.onCall) {
        continue;
      }
      armed.fired = true;
      // times includes the failure returned now, so times 1 leaves 0 more; a negative times
      // becomes -1, failing for ever.
      armed.failuresLeft = fault.times < 0 ? -1 : std::max(fault.times - 1, 0);
      return Fail(fault.status);
    }
    return kIoOk;
  }

  void CountPassed(FileCall call, size_t bytes) {
    std::lock_guard lock(owner_->mutex_);
    // Bytes count only towards faults not yet fired.
    for (FaultyFileSystem::ArmedFileFault& armed : owner_->fileFaults_)
      if (!armed.fired && Matches(armed.fault, call)) armed.bytesPassed += int64_t(bytes);
  }

  // Called with the owner's mutex held.
  IoStatus Fail(IoStatus status) {
    ++owner_->injectedFailures_;
    return status;
  }

  FaultyFileSystem* owner_;
  std::string path_;
  std::string host_;
};

void FaultyFileSystem::FailOpen(std::string_view text, IoStatus status) {
  // Substring match, and times keeps its default -1, so the fault stays until ClearFaults.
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

void FaultyFileSystem::FailAtomicWrite(IoStatus status, std::string_view text, int times) {
  atomicWriteFault_ = PathFault{true, false, std::string(text), status, times};
}

void FaultyFileSystem::FailAfterBytes(FileCall call, int64_t bytes, IoStatus status,
                                      std::string_view pathText, int times) {
  // A negative byte count becomes 0, so the first non-empty matching Read or Write fails.
  fileFaults_.push_back(ArmedFileFault{
      FileFault{call, std::string(pathText), bytes < 0 ? 0 : bytes, 0, status, times}});
}

void FaultyFileSystem::FailOnCall(FileCall call, int nth, IoStatus status,
                                  std::string_view pathText, int times) {
  // afterBytes -1 makes Check count calls instead of bytes.
  fileFaults_.push_back(
      ArmedFileFault{FileFault{call, std::string(pathText), -1, nth, status, times}});
}

void FaultyFileSystem::ClearFaults() {
  // A negative quota means no limit.
  quota_ = -1;
  openFault_ = PathFault{};
  renameFault_ = PathFault{};
  removeFault_ = PathFault{};
  atomicWriteFault_ = PathFault{};
  fileFaults_.clear();
}

bool FaultyFileSystem::Matches(const PathFault& fault, const std::string& path) {
  if (!fault.active) return false;
  std::string host;
  // A path that cannot be resolved is matched only as given.
  if (base().Resolve(path, &host) != kIoOk) host = path;
  for (const std::string* candidate : {&path, static_cast<const std::string*>(&host)}) {
    if (fault.exact ? *candidate == fault.text : candidate->find(fault.text) != std::string::npos)
      return true;
  }
  return false;
}

IoStatus FaultyFileSystem::Fire(PathFault& fault) {
  ++injectedFailures_;
  // A positive times counts down and deactivates the fault at zero; a negative times never does.
  if (fault.times > 0 && --fault.times == 0) fault.active = false;
  return fault.status;
}

size_t FaultyFileSystem::TakeQuota(size_t size) {
  std::lock_guard lock(mutex_);
  if (quota_ < 0) return size;
  // Example: quota 5 and a write of 8: 5 bytes fit and the quota drops to 0.
  const size_t fits = size_t(quota_) < size ? size_t(quota_) : size;
  quota_ -= int64_t(fits);
  return fits;
}

IoStatus FaultyFileSystem::Open(const std::string& path, OpenMode mode,
                                std::unique_ptr<File>* file) {
  if (Matches(openFault_, path)) return Fire(openFault_);
  std::unique_ptr<File> opened;
  if (IoStatus s = base().Open(path, mode, &opened)) return s;
  std::string host;
  if (base().Resolve(path, &host) != kIoOk) host = path;
  *file = std::make_unique<FaultyFile>(this, std::move(opened), path, std::move(host));
  return kIoOk;
}

IoStatus FaultyFileSystem::CreateUnnamed(const std::string& hostFolder,
                                         std::unique_ptr<File>* file) {
  if (Matches(openFault_, hostFolder)) return Fire(openFault_);
  std::unique_ptr<File> made;
  if (IoStatus s = base().CreateUnnamed(hostFolder, &made)) return s;
  *file = std::make_unique<FaultyFile>(this, std::move(made), hostFolder, hostFolder);
  return kIoOk;
}

IoStatus FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
  // Either end of the rename can trigger the fault.
  if (Matches(renameFault_, from) || Matches(renameFault_, to)) return Fire(renameFault_);
  return base().Rename(from, to);
}

void FaultyFileSystem::GiveBackQuota(const std::string& path, int64_t keptBytes) {
  std::lock_guard lock(mutex_);
  if (quota_ < 0) return;
  EntryInfo info;
  // Only the surplus over keptBytes comes back; a smaller file or a failed Stat gives nothing.
  if (base().Stat(path, &info) == kIoOk && info.size > keptBytes) quota_ += info.size - keptBytes;
}

IoStatus FaultyFileSystem::Remove(const std::string& path) {
  if (Matches(removeFault_, path)) return Fire(removeFault_);
  EntryInfo info;
  // The size is taken before the remove, since Stat cannot see the file afterwards.
  const bool known = quota_ >= 0 && base().Stat(path, &info) == kIoOk;
  const IoStatus s = base().Remove(path);
  if (s == kIoOk && known) {
    std::lock_guard lock(mutex_);
    quota_ += info.size;
  }
  return s;
}

IoStatus FaultyFileSystem::WriteFileAtomically(const std::string& path, std::string_view data) {
  if (Matches(atomicWriteFault_, path)) return Fire(atomicWriteFault_);
  // All or nothing: a write larger than the remaining quota fails without writing and without
  // using any quota.
  if (quota_ >= 0 && int64_t(data.size()) > quota_) {
    ++injectedFailures_;
    return kIoDiskFull;
  }
  // The check above does not count what the replaced file frees; once it passes, the old size is
  // given back and the new size charged.
  GiveBackQuota(path, 0);  // the file it replaces
  TakeQuota(data.size());
  return base().WriteFileAtomically(path, data);
}

IoStatus FaultyFileSystem::FreeBytes(const std::string& path, int64_t* bytes) {
  if (IoStatus s = base().FreeBytes(path, bytes)) return s;
  // The free space reported never exceeds the remaining quota.
  if (quota_ >= 0 && quota_ < *bytes) *bytes = quota_;
  return kIoOk;
}

}  // namespace px
