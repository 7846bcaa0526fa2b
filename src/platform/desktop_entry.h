// Desktop Entry files (freedesktop.org): shortcuts, menu entries and autostart entries.
#pragma once
#include <string>
#include <string_view>

namespace px {

// The string escapes of values: "\\", "\n", "\t", "\r" and "\s" for a leading blank; and back.
std::string EscapeDesktopString(std::string_view text);
std::string UnescapeDesktopString(std::string_view text);

// One argument of an Exec line, quoted so that no character of it is reserved: in double
// quotes, with '"', '`', '$' and '\\' escaped by a backslash and "%" doubled. The line is then
// written with EscapeDesktopString like any value.
std::string QuoteExecArgument(std::string_view argument);

}  // namespace px
