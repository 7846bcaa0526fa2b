// What an installation consists of: the files copied into the program folder and the registry
// values written. The installer makes exactly this and the uninstaller removes exactly this, so
// both read it from here.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace px {

// The terminal edition: the one program every installation has.
constexpr char kTerminalProgramFileName[] = "paxtrel";

// The files of the program folder besides the terminal edition, in the order the uninstaller
// deletes them; each is copied when the build made it.
std::vector<std::string> InstalledFileNames();

struct InstallRegistryValue {
  std::string key;
  std::string_view value;
  std::string data;
};

// The registry values an installation into `programFolder` writes.
std::vector<InstallRegistryValue> InstallRegistryValues(const std::string& programFolder);

}  // namespace px
