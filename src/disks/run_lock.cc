#include "disks/run_lock.h"

#include <string>

#include "core/messages.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "core/user_interface.h"
#include "disks/layout.h"
#include "platform/files.h"

namespace px {

namespace {

constexpr std::string_view kRunLockFile = "px_run.lock";

void RefuseRun(UserInterface& ui, const std::string& what) {
  ShowMessage(ui, Owner::MainWindow, "",
              what +
                  " is in use by another Send Files or Receive Files that is still running "
                  "(in another window or terminal). Only one can run at a time: wait until it "
                  "has finished, then try again.",
              "X", "O", 1);
}

}  // namespace

bool LockThisComputer(UserInterface& ui, RunLocks& locks, const std::string& programFolder) {
  const IoStatus s = locks.computer.TryLock(JoinPath(programFolder, kRunLockFile), false);
  if (s == kIoExists) {
    RefuseRun(ui, "This computer's " + std::string(kProgramName) + " program folder");
    return false;
  }
  // A program folder that cannot hold the lock file stops nothing here: the run meets the
  // folder's own errors, with their Retry boxes, soon enough.
  return true;
}

void LockTransferDisk(FileSystem& files, UserInterface& ui, RunLocks& locks, char transferDrive) {
  // Only within a Send or Receive: a disk asked for by a dialog (the Work Group names) is not
  // held afterwards, so it can be unmounted.
  if (!locks.computer.held()) return;
  const char drive = UpperAZ(transferDrive);
  std::string root;
  if (files.Resolve(DiskPath(drive, ""), &root) != kIoOk) return;
  if (locks.disk.TryLock(root, true) != kIoExists) return;
  RefuseRun(ui, std::string("The Transfer Disk in drive ") + drive + ":");
  EndProgram(ExitStatus(RunOutcome::NothingDone));
}

void UnlockTransferDisk(RunLocks& locks) { locks.disk.Release(); }

void UnlockRun(RunLocks& locks) {
  locks.disk.Release();
  locks.computer.Release();
}

}  // namespace px
