#include <cstdio>

#include "app/context.h"
#include "cli/commands.h"
#include "core/messages.h"
#include "core/run_outcome.h"
#include "receive/verify_set.h"

namespace px {

// The faults are told in the report box, which the terminal prints; the exit status is 0 only
// for a sound set.
int RunVerifyCommand(Context& ctx, const Args& args) {
  if (!args.empty()) {
    std::fputs("usage: paxtrel verify\n", stderr);
    return kExitUsage;
  }
  std::vector<std::string> faults;
  try {
    return ExitStatus(VerifyDiskSet(ReceiveSetupOf(ctx), &faults));
  } catch (const ProgramExit& exit) {
    if (exit.code == 0) return kExitStopped;
    throw;
  }
}

}  // namespace px
