#include "platform/environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "platform/host_files.h"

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
  env.cacheHome = XdgFolder("XDG_CACHE_HOME", env.home, "/.cache");
  env.stateHome = XdgFolder("XDG_STATE_HOME", env.home, "/.local/state");
  env.userId = std::to_string(getuid());
  env.noChecksums = std::getenv("PAXTREL_NO_CHECKSUMS") != nullptr;
  env.user = Variable("USER");
  // Sessions started without a login shell may lack USER; the media folders use the login name.
  if (env.user.empty() && known) env.user = found->pw_name;
  return env;
}

std::string CacheFolder(const Environment& env) {
  return env.cacheHome.empty() ? env.home + "/.cache" : env.cacheHome;
}

std::string StateFolder(const Environment& env) {
  return env.stateHome.empty() ? env.home + "/.local/state" : env.stateHome;
}

std::string ConfigFolder(const Environment& env) { return env.configHome + "/paxtrel"; }

std::string DesktopFolder(const Environment& env) {
  std::string folder = env.home + "/Desktop";
  std::string text;
  ReadHostFile(env.configHome + "/user-dirs.dirs", &text);  // missing: the default
  std::istringstream dirs(text);
  std::string line;
  while (std::getline(dirs, line)) {
    constexpr std::string_view kPrefix = "XDG_DESKTOP_DIR=\"";
    if (line.compare(0, kPrefix.size(), kPrefix) != 0) continue;
    size_t end = line.find('"', kPrefix.size());
    if (end == std::string::npos) continue;
    std::string value = line.substr(kPrefix.size(), end - kPrefix.size());
    if (value.compare(0, 6, "$HOME/") == 0) {
      value = env.home + value.substr(5);
    } else if (value.empty() || value[0] != '/') {
      continue;  // the format allows only these two forms
    }
    // "$HOME/" alone means no desktop folder of its own: the home folder itself, which is no
    // place for shortcuts; keep the default then.
    while (value.size() > 1 && value.back() == '/') value.pop_back();
    if (value != env.home) folder = value;
  }
  return folder;
}

}  // namespace px
