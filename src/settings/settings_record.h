// The settings record of this computer: the exact 256-byte image of "setup.dat" (see
// settings/settings.h for the file), and the table of this computer's drives.
//
// Little-endian, no header, no checksum. A flag is a 4-byte integer, -1 for true and 0 for
// false; readers test bit 0 only. Texts are single bytes padded with blanks, never
// NUL-terminated. Reserved areas are never interpreted and go back to the file as they were read.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace px {

using Flag = int32_t;
constexpr Flag kTrue = -1;
constexpr Flag kFalse = 0;
inline bool IsSet(Flag f) { return (f & 1) != 0; }

struct Settings {
  int32_t fontDivisor;           // 0x00: 20, 25, 33, 43 or 56; anything else counts as 33
  int32_t computerId;            // 0x04: 1-32, 0 unassigned
  uint8_t reserved08[24];        // 0x08
  Flag sendReviewList;           // 0x20
  Flag sendAllowFileDeletion;    // 0x24
  Flag sendAllowFolderDeletion;  // 0x28
  int32_t reserved2C;            // 0x2C: 0 in a new record
  Flag recvWarnNewer;            // 0x30
  Flag recvWarnFileDeletion;     // 0x34
  Flag recvWarnFolderDeletion;   // 0x38
  Flag recvUpdatedToRecycleBin;  // 0x3C
  Flag recvDeletedToRecycleBin;  // 0x40
  Flag recvAllowFileDeletion;    // 0x44
  Flag recvAllowFolderDeletion;  // 0x48
  Flag idAutoAssigned;           // 0x4C
  Flag remindersOn;              // 0x50
  Flag hideActionItemsTip;       // 0x54
  // Names beginning with "." are hidden on Linux: sent only when this is set. A record made
  // before the field existed holds 0 here, so hidden files stay unsent as they always were.
  Flag sendHiddenFiles;       // 0x58
  uint8_t reserved5C[12];     // 0x5C
  uint8_t versionMajorMinor;  // 0x68: 10
  uint8_t versionRelease;     // 0x69: 3
  char transferDrive;         // 0x6A
  char computerName[32];      // 0x6B
  char sourceDrives[24];      // 0x8B: letters packed from the left, then blanks
  uint8_t reservedA3[93];     // 0xA3
};
static_assert(sizeof(Settings) == 256);
static_assert(offsetof(Settings, sendReviewList) == 0x20);
static_assert(offsetof(Settings, sendHiddenFiles) == 0x58);
static_assert(offsetof(Settings, transferDrive) == 0x6A);
static_assert(offsetof(Settings, computerName) == 0x6B);
static_assert(offsetof(Settings, sourceDrives) == 0x8B);
static_assert(offsetof(Settings, reservedA3) == 0xA3);

// Letters and types of this computer's drives, rebuilt by every LoadSettings.
struct DriveTable {
  std::array<char, 26> driveLetters;  // the letter, or a blank when the drive does not exist
  std::array<char, 26> driveTypes;    // R, F, N, C or O; missing drives keep what they held
  int driveCount = 0;
  DriveTable() {
    driveLetters.fill(' ');
    driveTypes.fill(' ');
  }
};

constexpr int kFontDivisorDefault = 33;
// The divisor to use: `fontDivisor` when it is one of the five valid values, else 33.
inline int EffectiveFontDivisor(const Settings& s) {
  switch (s.fontDivisor) {
    case 20:
    case 25:
    case 33:
    case 43:
    case 56:
      return s.fontDivisor;
    default:
      return kFontDivisorDefault;
  }
}

// A record that never came from a file: zero bytes up to 0x6A, blanks from 0x6B on.
inline Settings BlankSettings() {
  constexpr size_t kBlankFrom = offsetof(Settings, computerName);
  unsigned char bytes[sizeof(Settings)];
  std::memset(bytes, 0, kBlankFrom);
  std::memset(bytes + kBlankFrom, ' ', sizeof(Settings) - kBlankFrom);
  Settings s;
  std::memcpy(&s, bytes, sizeof(Settings));
  return s;
}

}  // namespace px
