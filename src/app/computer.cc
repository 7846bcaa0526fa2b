#include "app/computer.h"

#include "core/messages.h"
#include "platform/drives.h"
#include "platform/environment.h"
#include "platform/host_files.h"
#include "scan/database_sets.h"
#include "settings/registry_settings.h"
#include "settings/settings.h"

namespace px {

bool OpenComputer(Desktop* desktop, Computer* computer) {
  Context& ctx = computer->ctx;
  ctx.env = ReadEnvironment();
  ctx.ui.desktop = desktop;
  // A drives file that exists but cannot be read stops the program: a map made afresh in its
  // place would bind C to "/" and the next scan would list the whole root filesystem.
  DriveMap drives;
  if (RetryIo(ctx.ui, 'R', DriveMapPath(ctx.env), kCancelNone,
              [&] { return LoadDriveMap(ctx.env, &drives); }) != kIoOk)
    return false;
  computer->files = MakePosixFileSystem(drives, ctx.env);
  ctx.files = computer->files.get();
  computer->registry = MakeFileRegistry(ctx.env);
  ctx.registry = computer->registry.get();
  ctx.installPathFound = ReadInstallPath(*ctx.registry, &ctx.programFolder);
  if (!ctx.installPathFound) {
    ShowRegistryMissingMessage(ctx.ui);
    return false;
  }
  // What a program killed while it wrote left behind: half-written temporary files, and a scan
  // whose database step is finished or undone.
  RemoveStaleTemporaryFiles(ctx.programFolder);
  RemoveStaleTemporaryFiles(ConfigFolder(ctx.env));
  FinishDatabaseRotation(*ctx.files, ctx.ui, ctx.programFolder);
  ctx.settingsLoadResult =
      LoadSettings(*ctx.files, ctx.ui, ctx.programFolder, &ctx.settings, &ctx.driveTable);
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
