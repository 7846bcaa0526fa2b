// Byte-text helpers shared by every module. Names and paths are bytes; the only case mapping in
// the system is a-z to A-Z, and every comparison compares bytes (no locale anywhere).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/case_fold.h"

namespace px {

constexpr char kCr = '\r';
// The system's own special characters, single Windows-1252 bytes in every file.
constexpr char kCreatedMark = '\xBB';  // 187 »
constexpr char kUpdatedMark = '\x9B';  // 155 ›
constexpr char kDeletedMark = '\xD7';  // 215 ×
constexpr char kHintBullet = '\xA4';   // 164 ¤

std::string_view TrimRight(std::string_view s);          // trailing blanks only
std::string_view TrimLeft(std::string_view s);           // leading blanks only
std::string PadRight(std::string_view s, size_t width);  // cut or blank-padded to width

// n right-aligned in `width` columns; a number that does not fit gives `width` asterisks.
std::string RightAligned(int64_t n, int width);
// Appends n right-aligned (blank-padded) or zero-padded, without allocating beyond `out`.
void AppendRightAligned(std::string& out, int64_t n, int width);
void AppendZeroPadded(std::string& out, int64_t n, int width);
// A field of blanks and then at least one digit, nothing else: a right-aligned number. False
// when the field is not one (or the number does not fit 63 bits).
bool ParseRightAligned(std::string_view field, int64_t* value);
// The same without the leading blanks: digits only, as zero-padded numbers are written.
bool ParseDigits(std::string_view field, int64_t* value);

// Upper-cased byte order with blanks padding the shorter text (so a text sorts before every
// longer text that begins with it): the file-name order of the lists.
int CompareNames(std::string_view a, std::string_view b);
// The same, except that a backslash ranks immediately above the blank and below every other
// character: the folder-path order of the lists (C:\A, C:\A\X, C:\A-B, C:\AB).
int ComparePaths(std::string_view a, std::string_view b);

// Joins a folder and a name with "\" for drive-letter paths and "/" for host paths.
std::string JoinPath(std::string_view folder, std::string_view name);

}  // namespace px
