// paxtrel uninstall: removes the installation this user made, as the desktop uninstaller does,
// with its questions and messages on the terminal. It runs without opening the computer, since
// what it needs first is to learn whether there is anything to remove.
#include <cstdio>
#include <memory>

#include "app/uninstall.h"
#include "cli/commands.h"
#include "cli/terminal_desktop.h"
#include "core/run_outcome.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace px {

int RunUninstallCommand(const Args& args) {
  if (!args.empty()) {
    std::fputs("usage: paxtrel uninstall\n", stderr);
    return kExitUsage;
  }
  std::unique_ptr<TerminalDesktop> desktop = MakeStandardTerminalDesktop();
  Context ctx;
  ctx.ui.desktop = desktop.get();
  ctx.env = ReadEnvironment();
  std::unique_ptr<FileSystem> files = MakePosixFileSystem(DriveMap{}, ctx.env);
  ctx.files = files.get();
  std::unique_ptr<Registry> registry = MakeFileRegistry(ctx.env);
  ctx.registry = registry.get();
  UninstallSteps steps;
  steps.showProgress = [](int percent) { std::fprintf(stderr, "Removing files: %d%%\n", percent); };
  switch (RunUninstall(ctx, steps)) {
    case UninstallResult::Removed:
      return kExitDone;
    case UninstallResult::Cancelled:
      return kExitStopped;
    case UninstallResult::NotInstalled:
      break;
  }
  return kExitNothingDone;
}

}  // namespace px
