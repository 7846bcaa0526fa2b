// One Send or Receive at a time, on a computer and on a Transfer Disk. A second run (another
// window, another terminal, a script) is refused at once instead of writing into the same set or
// program folder: that ends in duplicate data files and counts that promise records nobody
// wrote. The locks are flock(2) locks, dropped by the kernel when a run is killed.
#pragma once
#include <string>

#include "platform/file_lock.h"

namespace px {

class FileSystem;
struct UserInterface;

// The locks a run holds: this computer's program folder and the Transfer Disk it is using.
struct RunLocks {
  FileLock computer;
  FileLock disk;
};

// Takes the lock of this computer's program folder for a Send or Receive ("px_run.lock"). False
// after telling the user, when another run of this computer holds it. Holding it already is no
// error (the Send's two halves).
bool LockThisComputer(UserInterface& ui, RunLocks& locks, const std::string& programFolder);

// Within a run (this computer's lock held): takes the lock of the disk now in `transferDrive`
// (its root folder), dropping the lock of the disk before. When another run holds it, tells the
// user and ends the program (EndProgram(5): nothing more can be done safely).
void LockTransferDisk(FileSystem& files, UserInterface& ui, RunLocks& locks, char transferDrive);

// Drops both locks at the end of a run; the disk lock alone before a disk prompt, so that the
// disk can be unmounted.
void UnlockRun(RunLocks& locks);
void UnlockTransferDisk(RunLocks& locks);

// For a run within one call (the Receive): takes the computer's lock and drops both at the end.
//   const RunLock lock(ui, locks, programFolder);
//   if (!lock.taken()) return;
class RunLock {
 public:
  RunLock(UserInterface& ui, RunLocks& locks, const std::string& programFolder)
      : locks_(locks), taken_(LockThisComputer(ui, locks, programFolder)) {}
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;
  ~RunLock() {
    if (taken_) UnlockRun(locks_);
  }
  bool taken() const { return taken_; }

 private:
  RunLocks& locks_;
  bool taken_;
};

}  // namespace px
