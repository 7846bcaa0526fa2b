// How a whole job of the terminal edition (or the desktop's Send and Receive) ended, and the
// exit status each ending gives. 0 only when the whole job was done.
#pragma once

namespace px {

enum class RunOutcome {
  Done,         // the whole job was done (also: nothing needed doing)
  LeftOut,      // finished, but some files were left out (the run says which)
  Stopped,      // stopped by the user (a Cancel, Escape, Ctrl+C or "exit Paxtrel? Yes")
  NothingDone,  // nothing could be done: no Computer ID, no disk, no Work Group
  Failed,       // any other failure
};

constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;  // the command line was wrong
constexpr int kExitLeftOut = 3;
constexpr int kExitStopped = 4;
constexpr int kExitNothingDone = 5;

constexpr int ExitStatus(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Done:
      return kExitDone;
    case RunOutcome::LeftOut:
      return kExitLeftOut;
    case RunOutcome::Stopped:
      return kExitStopped;
    case RunOutcome::NothingDone:
      return kExitNothingDone;
    case RunOutcome::Failed:
      break;
  }
  return kExitFailed;
}

}  // namespace px
