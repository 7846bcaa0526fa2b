// A file-backed key/value store standing in for the machine registry, shared by the three
// programs: $XDG_CONFIG_HOME/paxtrel/registry, rewritten atomically (temporary file, fsync,
// rename) under an advisory lock. Key names are compared case-insensitively (a-z/A-Z), values
// by name likewise, as the Windows registry does. A key exists when it or a key below it
// ("key\sub") was created; deleting a key deletes the keys below it too.
//
// The file is text: a comment line starting with "#", then for each key a line "[key name]"
// followed by its values, one "name=data" line each. In key and value names the bytes "%", CR,
// LF, "=", "[", "]" and "#" are written as "%XX" (two upper-case hex digits); in data "%", CR
// and LF are. So every byte survives (NUL too). Reading skips lines that do not parse, takes a
// "%" without two hex digits as it stands and ignores values before the first key line; a
// rewrite keeps those lines as they stand (comments apart), so a damaged or hand-edited file
// loses nothing. Every change reads the file, changes it and writes it back while holding flock
// on "registry.lock" in the same folder; a file that cannot be read whole is not rewritten.
//
// The values of the key kRunKey are the freedesktop.org autostart entries instead: value NAME is
// $XDG_CONFIG_HOME/autostart/NAME.desktop, its data the Exec line (quoted per the Desktop Entry
// specification); deleting the value deletes the file. The file holds "[Desktop Entry]",
// "Type=Application", "Name=NAME" and "Exec=" with the data written with the string escapes of
// Desktop Entry values (\\, \n, \t, \r, a leading \s); reading returns the Exec value with
// those escapes undone, so data round-trips exactly. The data is a command line as the Exec key
// expects it: quoting its arguments is the writer's business. A value name containing "/" cannot
// be written (kIoAccessDenied), and the Run key itself cannot be deleted (kIoAccessDenied).
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/io_status.h"

namespace px {

constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The registry as the programs use it. The real one is the file described above
// (MakeFileRegistry); a test may wrap it to fail a call.
class Registry {
 public:
  virtual ~Registry() = default;
  virtual bool KeyExists(std::string_view key) = 0;
  virtual IoStatus CreateKey(std::string_view key) = 0;  // opens the key if present
  // kIoNotFound when the key or the value is missing.
  virtual IoStatus ReadString(std::string_view key, std::string_view value, std::string* data) = 0;
  // Creates the key when missing.
  virtual IoStatus WriteString(std::string_view key, std::string_view value,
                               std::string_view data) = 0;
  virtual IoStatus DeleteValue(std::string_view key, std::string_view value) = 0;
  virtual IoStatus DeleteKey(std::string_view key) = 0;  // with its values and the keys below
  // Removes the store (its file and lock file) when no key is left in it, so an uninstallation
  // leaves nothing behind. kIoOk also when there was none; kIoAccessDenied while keys remain.
  virtual IoStatus RemoveWhenEmpty() = 0;
};

// The registry of the user `env` describes, kept in its files.
std::unique_ptr<Registry> MakeFileRegistry(const Environment& env);

}  // namespace px
