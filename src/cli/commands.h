// The subcommands of the terminal edition. Each gets the context of this computer (registry
// read, settings loaded) and the words after its own name; it returns the exit status.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace px {

struct Context;

using Args = std::vector<std::string>;

// Text from a file for one output line: control bytes are written as \xNN so that a damaged file
// cannot break the line or steer the terminal, the rest is shown as the desktop shows names.
std::string PrintableText(std::string_view bytes);

int RunSettingsCommand(Context& ctx, const Args& args);  // settings [set NAME VALUE]
int RunDrivesCommand(Context& ctx, const Args& args);    // drives [set L T ROOT | unset L]
int RunRulesCommand(Context& ctx, const Args& args);     // rules test send|receive FOLDER NAME
int RunScanCommand(Context& ctx, const Args& args);      // scan
int RunDatabaseCommand(Context& ctx, const Args& args);  // database
// workgroup [size K | join | assign ID | delete ID | name TEXT]
int RunWorkGroupCommand(Context& ctx, const Args& args);
int RunSendCommand(Context& ctx, const Args& args);     // send [--database-set N]
int RunReceiveCommand(Context& ctx, const Args& args);  // receive
int RunVerifyCommand(Context& ctx, const Args& args);   // verify
// install [--program-folder DIR]: runs before the registry is read.
int RunInstallCommand(const Args& args, const std::string& selfPath);
// start [ARGUMENTS]: installs for this user from the packaged programs when needed, then starts
// the desktop program with ARGUMENTS.
int RunStartCommand(const Args& args, const std::string& selfPath);
// uninstall: needs no installation to start (it says when there is none).
int RunUninstallCommand(const Args& args);

}  // namespace px
