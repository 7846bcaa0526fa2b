// A file-backed key/value store standing in for the machine registry, shared by the three
// programs: $XDG_CONFIG_HOME/paxtrel/registry, rewritten atomically (temporary file, fsync,
// rename) under an advisory lock. Key names are compared case-insensitively (a-z/A-Z), values
// by name likewise, as the Windows registry does.
//
// The values of the key kRunKey are the freedesktop.org autostart entries instead: value NAME is
// $XDG_CONFIG_HOME/autostart/NAME.desktop, its data the Exec line (quoted per the Desktop Entry
// specification); deleting the value deletes the file.
#pragma once
#include <string>
#include <string_view>

#include "platform/environment.h"
#include "platform/io_status.h"

namespace px {

constexpr std::string_view kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";

bool RegistryKeyExists(const Environment& env, std::string_view key);
IoStatus RegistryCreateKey(const Environment& env, std::string_view key);  // opens if present
// kIoNotFound when the key or the value is missing.
IoStatus RegistryReadString(const Environment& env, std::string_view key, std::string_view value,
                            std::string* data);
IoStatus RegistryWriteString(const Environment& env, std::string_view key, std::string_view value,
                             std::string_view data);  // creates the key when missing
IoStatus RegistryDeleteValue(const Environment& env, std::string_view key, std::string_view value);
IoStatus RegistryDeleteKey(const Environment& env, std::string_view key);  // with its values

}  // namespace px
