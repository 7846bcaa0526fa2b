#include <cstdio>
#include <string>

#include "app/context.h"
#include "cli/commands.h"
#include "cli/terminal_desktop.h"
#include "core/run_outcome.h"
#include "core/status.h"
#include "core/text.h"
#include "scan/database_sets.h"
#include "scan/drive_scan.h"
#include "scan/lister.h"
#include "transfer/send.h"

namespace px {

int RunScanCommand(Context& ctx, const Args& args) {
  if (!args.empty()) {
    std::fputs("usage: paxtrel scan\n", stderr);
    return kExitUsage;
  }
  std::string_view drives(ctx.settings.sourceDrives, sizeof ctx.settings.sourceDrives);
  StopOnInterrupt();  // Ctrl+C stops at the next folder, with the database sets as they were
  ScanResult result = ScanSourceDrives(ScanSetupOf(ctx), drives, ctx.programFolder, kListCapBytes);
  SetStatus(ctx.ui, 'r', "");  // what follows stands on lines of its own, not on the status line
  if (result.stopped) {
    std::fputs("The scan was stopped; the database sets are as they were.\n", stderr);
    return ExitStatus(RunOutcome::Stopped);
  }
  if (result.hiddenLeftOut > 0)
    std::fprintf(stderr, "%s\n", HiddenLeftOutText(result.hiddenLeftOut).c_str());
  // A drive that could not be read keeps its old lists: the scan did not do all of its job, and
  // none of it when no drive could be read.
  if (result.skippedDrives.empty()) return kExitDone;
  const bool noneRead = result.skippedDrives.size() == SourceDriveLetters(drives).size();
  return ExitStatus(noneRead ? RunOutcome::NothingDone : RunOutcome::LeftOut);
}

int RunDatabaseCommand(Context& ctx, const Args& args) {
  if (!args.empty()) {
    std::fputs("usage: paxtrel database\n", stderr);
    return kExitUsage;
  }
  DatabaseSetChoices choices =
      ReadDatabaseSetChoices(*ctx.files, ctx.ui, ctx.programFolder, ctx.currentDatabaseSet);
  for (int n = 1; n <= 3; ++n) {
    std::string_view label = TrimRight(choices.labels[n - 1]);
    std::printf("%d %s\n", n, label.empty() ? "(none)" : PrintableText(label).c_str());
  }
  return 0;
}

}  // namespace px
