#include "app/computer.h"

#include "core/messages.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "settings/registry_settings.h"
#include "settings/settings.h"

namespace px {

bool OpenComputer(Desktop* desktop, Computer* computer) {
  Context& ctx = computer->ctx;
  ctx.env = ReadEnvironment();
  computer->files = MakePosixFileSystem(LoadDriveMap(ctx.env), ctx.env);
  ctx.ui.desktop = desktop;
  ctx.files = computer->files.get();
  computer->registry = MakeFileRegistry(ctx.env);
  ctx.registry = computer->registry.get();
  if (!ReadInstallPath(ctx)) {
    ShowRegistryMissingMessage(ctx);
    return false;
  }
  ctx.settingsLoadResult = LoadSettings(ctx);
  return true;
}

int RunProgramCommand(Context& ctx, const std::function<int(Context&)>& command) {
  try {
    return command(ctx);
  } catch (const ProgramExit& exit) {
    return exit.code;
  }
}

}  // namespace px
