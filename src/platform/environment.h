// Where the per-user files live: HOME and the XDG base directories, read once from the process
// environment so that tests can point a whole "computer" at a temporary tree.
#pragma once
#include <string>

namespace px {

struct Environment {
  std::string home;        // $HOME
  std::string configHome;  // $XDG_CONFIG_HOME or $HOME/.config
  std::string dataHome;    // $XDG_DATA_HOME or $HOME/.local/share
  std::string user;        // $USER (for /media/$USER), may be empty
  std::string cacheHome;   // $XDG_CACHE_HOME; empty: $HOME/.cache (see CacheFolder)
  std::string stateHome;   // $XDG_STATE_HOME; empty: $HOME/.local/state (see StateFolder)
  std::string userId;      // the numeric user id, as in a trash folder's name ".Trash-1000"
  // $PAXTREL_NO_CHECKSUMS set (to anything): a Send writes no check file. Only for the
  // benchmarks' runs that measure what the checksums cost.
  bool noChecksums = false;
};

// Reads HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME, XDG_STATE_HOME and USER; relative XDG
// values are ignored as the base-directory specification says. A missing HOME or USER is taken from
// the password entry.
Environment ReadEnvironment();

// The user's cache and state folders: the XDG variable when it was given, else its default.
std::string CacheFolder(const Environment& env);
std::string StateFolder(const Environment& env);

// $XDG_CONFIG_HOME/paxtrel: the drive map and the registry file live here.
std::string ConfigFolder(const Environment& env);

// The user's desktop folder as xdg-user-dirs names it: XDG_DESKTOP_DIR of
// $XDG_CONFIG_HOME/user-dirs.dirs ("$HOME/..." or an absolute path), else $HOME/Desktop. The
// folder need not exist.
std::string DesktopFolder(const Environment& env);

}  // namespace px
