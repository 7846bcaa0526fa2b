#include "app/install_plan.h"

#include "core/context.h"
#include "settings/registry_settings.h"

namespace px {

std::vector<std::string> InstalledFileNames() {
  return {MainProgramFileName(), UninstallerFileName(), "PXL010.hlp", "PXL010.cnt",
          ReminderFileName()};
}

std::vector<InstallRegistryValue> InstallRegistryValues(const std::string& programFolder) {
  return {
      {ProgramKeyName(), kPathValue, programFolder},
      {UninstallKeyName(), kDisplayNameValue, UninstallDisplayName()},
      {UninstallKeyName(), kUninstallStringValue, JoinPath(programFolder, UninstallerFileName())},
  };
}

}  // namespace px
