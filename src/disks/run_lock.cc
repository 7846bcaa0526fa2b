#include "disks/run_lock.h"

#include <string>

#include "core/context.h"
#include "core/messages.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "disks/layout.h"

namespace px {

namespace {

constexpr std::string_view kRunLockFile = "px_run.lock";

void RefuseRun(Context& ctx, const std::string& what) {
  ShowMessage(ctx.ui, Owner::MainWindow, "",
              what +
                  " is in use by another Send Files or Receive Files that is still running "
                  "(in another window or terminal). Only one can run at a time: wait until it "
                  "has finished, then try again.",
              "X", "O", 1);
}

}  // namespace

bool LockThisComputer(Context& ctx) {
  const IoStatus s = ctx.computerLock.TryLock(ProgramFile(ctx, kRunLockFile), false);
  if (s == kIoExists) {
    RefuseRun(ctx, "This computer's " + std::string(kProgramName) + " program folder");
    return false;
  }
  // A program folder that cannot hold the lock file stops nothing here: the run meets the
  // folder's own errors, with their Retry boxes, soon enough.
  return true;
}

void LockTransferDisk(Context& ctx) {
  const char drive = UpperAZ(ctx.settings.transferDrive);
  std::string root;
  if (ctx.files->Resolve(DiskPath(drive, ""), &root) != kIoOk) return;
  if (ctx.diskLock.TryLock(root, true) != kIoExists) return;
  RefuseRun(ctx, std::string("The Transfer Disk in drive ") + drive + ":");
  EndProgram(ExitStatus(RunOutcome::NothingDone));
}

void UnlockTransferDisk(Context& ctx) { ctx.diskLock.Release(); }

void UnlockRun(Context& ctx) {
  ctx.diskLock.Release();
  ctx.computerLock.Release();
}

}  // namespace px
