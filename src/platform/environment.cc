#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace px {
namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// An XDG variable counts only when it holds an absolute path.
std::string XdgFolder(const char* name, const std::string& home, const char* fallback) {
  std::string value = Variable(name);
  if (!value.empty() && value[0] == '/') return value;
  return home + fallback;
}

}  // namespace

Environment ReadEnvironment() {
  Environment env;
  env.home = Variable("HOME");
  passwd entry;
  passwd* found = nullptr;
  char buffer[4096];
  const bool known = getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found;
  if (env.home.empty() && known) env.home = found->pw_dir;
  env.configHome = XdgFolder("XDG_CONFIG_HOME", env.home, "/.config");
  env.dataHome = XdgFolder("XDG_DATA_HOME", env.home, "/.local/share");
  env.user = Variable("USER");
  // Sessions started without a login shell may lack USER; the media folders use the login name.
  if (env.user.empty() && known) env.user = found->pw_name;
  return env;
}

std::string ConfigFolder(const Environment& env) { return env.configHome + "/paxtrel"; }

}  // namespace px
