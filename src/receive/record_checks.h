// Everything read from a Transfer Disk is outside input: these checks decide whether a record's
// names may be used on this computer at all.
#pragma once
#include <string_view>

namespace px {

// Exactly seven digits ("0000042").
bool IsDataFileName(std::string_view name);

// "X:" with a letter, then nothing or "\" and components separated by single "\": no component
// is empty (a trailing "\" aside), ".", or "..", and none holds "/" or a control byte.
bool IsSafeFolderPath(std::string_view path);

// A name within a folder: 1 to 255 bytes, not "." or "..", without "\", "/" or control bytes.
bool IsSafeFileName(std::string_view name);

}  // namespace px
