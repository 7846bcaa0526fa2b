#include <cstdio>

#include "app/context.h"
#include "cli/commands.h"
#include "cli/terminal_desktop.h"
#include "core/messages.h"
#include "core/run_outcome.h"
#include "receive/receive_files.h"

namespace px {

int RunReceiveCommand(Context& ctx, const Args& args) {
  if (!args.empty()) {
    std::fputs("usage: paxtrel receive\n", stderr);
    return kExitUsage;
  }
  StopOnInterrupt();  // Ctrl+C stops between two records, the rest left for the next Receive
  try {
    return ExitStatus(ReceiveFiles(ReceiveSetupOf(ctx)));
  } catch (const ProgramExit& exit) {
    // "Exit Paxtrel? Yes" ends the Receive early: stopped by the user, not done.
    if (exit.code == 0) return kExitStopped;
    throw;
  }
}

}  // namespace px
