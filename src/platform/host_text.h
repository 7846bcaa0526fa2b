// Small helpers shared by the platform's own implementation files (the engine has core/text.h).
#pragma once
#include <string>
#include <string_view>

#include "platform/io_status.h"

namespace px {

inline char FoldAZ(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
bool EqualFolded(std::string_view a, std::string_view b);  // equal under a-z/A-Z folding

// Reads a whole small file (a settings, registry or /proc file) into `text`.
IoStatus ReadHostFile(const std::string& path, std::string* text);

}  // namespace px
