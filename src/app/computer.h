// This computer as a program opens it: the environment, the drive map, the file layer, the
// registry's program folder and the settings, wired into one Context. The terminal edition and
// the desktop program both start here, and run their commands through RunProgramCommand.
#pragma once
#include <functional>
#include <memory>

#include "app/context.h"
#include "platform/desktop.h"
#include "platform/files.h"
#include "platform/registry.h"

namespace px {

struct Computer {
  std::unique_ptr<FileSystem> files;
  std::unique_ptr<Registry> registry;
  Context ctx;
};

// Reads the environment and the drive map, makes the file layer, finds the program folder in
// the registry and loads the settings. `desktop` must outlive the computer. False when the
// program is not installed (the message has been shown): the program must not go on.
bool OpenComputer(Desktop* desktop, Computer* computer);

// Runs one command of the program and returns its exit status. A command that ends the program
// from deep inside (ProgramExit, after the user confirmed) returns that exit code here, so no
// exception ever crosses into the caller's event loop.
int RunProgramCommand(Context& ctx, const std::function<int(Context&)>& command);

}  // namespace px
