// The only case mapping in the system: a-z to A-Z, byte by byte, as Windows and FAT compare
// names. No locale anywhere; every other byte compares as it stands.
#pragma once
#include <string>
#include <string_view>

namespace px {

inline char UpperAZ(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
std::string UpperAZ(std::string_view s);
bool EqualUpperAZ(std::string_view a, std::string_view b);  // equal under a-z/A-Z folding

}  // namespace px
