/*
 * Maps field names to places in the Settings record, then reads, formats and checks values through
 * raw byte offsets. The table is built from member names, offsets and sizes, and each function
 * switches on the field's kind to read or write those bytes. Setting a value checks it completely
 * before any byte is written, and the font divisor is judged by EffectiveFontDivisor both when
 * shown and when set.
 */
#include "app/settings_fields.h"

#include <cstdint>
#include <cstring>

#include "core/text.h"

namespace px {
namespace {

// Stringizing the member makes each field's name exactly its member name, which is what
// FindSettingsField matches.
#define PX_FIELD(name, kind) \
  { #name, SettingsFieldKind::kind, offsetof(Settings, name), sizeof(Settings::name) }

const SettingsField kFields[] = {
    PX_FIELD(fontDivisor, Int),
    PX_FIELD(computerId, Int),
    PX_FIELD(sendReviewList, Flag),
    PX_FIELD(sendAllowFileDeletion, Flag),
    PX_FIELD(sendAllowFolderDeletion, Flag),
    PX_FIELD(recvWarnNewer, Flag),
    PX_FIELD(recvWarnFileDeletion, Flag),
    PX_FIELD(recvWarnFolderDeletion, Flag),
    PX_FIELD(recvUpdatedToRecycleBin, Flag),
    PX_FIELD(recvDeletedToRecycleBin, Flag),
    PX_FIELD(recvAllowFileDeletion, Flag),
    PX_FIELD(recvAllowFolderDeletion, Flag),
    PX_FIELD(idAutoAssigned, Flag),
    PX_FIELD(remindersOn, Flag),
    PX_FIELD(hideActionItemsTip, Flag),
    PX_FIELD(sendHiddenFiles, Flag),
    // The version stamp is written by every save; setting it by hand would not last.
    PX_FIELD(versionMajorMinor, Byte),
    PX_FIELD(versionRelease, Byte),
    PX_FIELD(transferDrive, DriveLetter),
    PX_FIELD(computerName, Text),
    PX_FIELD(sourceDrives, DriveLetters),
};

#undef PX_FIELD

constexpr int kMaxComputers = 32;

char* FieldBytes(Settings& s, const SettingsField& f) {
  return reinterpret_cast<char*>(&s) + f.offset;
}

// Int and Flag fields are both read as int32_t; memcpy reads them at any offset without an aligned
// pointer cast.
int32_t ReadInt(Settings& s, const SettingsField& f) {
  int32_t value;
  std::memcpy(&value, FieldBytes(s, f), sizeof value);
  return value;
}

void WriteInt(Settings& s, const SettingsField& f, int32_t value) {
  std::memcpy(FieldBytes(s, f), &value, sizeof value);
}

// Accepts an optional leading '-' followed by digits only, at most 10 characters in all: "42"
// gives 42 and "-7" gives -7, while "+5", " 5" and "9999999999" (above INT32_MAX) are refused. Ten
// digits fit in int64_t, so n cannot overflow.
bool ParseInt(const std::string& text, int32_t* value) {
  if (text.empty() || text.size() > 10) return false;
  size_t i = (text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  int64_t n = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    n = n * 10 + (text[i] - '0');
  }
  if (n > INT32_MAX) return false;
  *value = int32_t(text[0] == '-' ? -n : n);
  return true;
}

bool IsDriveLetter(char c) { return UpperAZ(c) >= 'A' && UpperAZ(c) <= 'Z'; }

}  // namespace

std::span<const SettingsField> SettingsFields() { return kFields; }

// An exact, case-sensitive comparison of contents; null when nothing matches.
const SettingsField* FindSettingsField(std::string_view name) {
  for (const SettingsField& f : kFields) {
    if (name == f.name) return &f;
  }
  return nullptr;
}

std::string SettingsFieldValue(Settings& s, const SettingsField& f) {
  const char* bytes = FieldBytes(s, f);
  switch (f.kind) {
    case SettingsFieldKind::Int:
      // The font divisor shows the value in use, so a stored out-of-range value never appears
      // here; SettingsFieldNote reports it instead.
      if (f.offset == offsetof(Settings, fontDivisor))
        return std::to_string(EffectiveFontDivisor(s));
      return std::to_string(ReadInt(s, f));
    case SettingsFieldKind::Flag:
      return IsSet(ReadInt(s, f)) ? "true" : "false";
    case SettingsFieldKind::Byte:
      // Read as unsigned, so a byte of 200 shows as 200 rather than as a negative number.
      return std::to_string(static_cast<unsigned char>(bytes[0]));
    case SettingsFieldKind::DriveLetter:
    case SettingsFieldKind::Text:
    case SettingsFieldKind::DriveLetters:
      return std::string(TrimRight(std::string_view(bytes, f.width)));
  }
  return "";
}

std::string SettingsFieldNote(Settings& s, const SettingsField& f) {
  if (f.offset == offsetof(Settings, fontDivisor) && EffectiveFontDivisor(s) != s.fontDivisor)
    return "(stored: " + std::to_string(s.fontDivisor) + ", out of range)";
  return "";
}

std::string SetSettingsField(Settings& s, const SettingsField& f, const std::string& value) {
  char* bytes = FieldBytes(s, f);
  switch (f.kind) {
    case SettingsFieldKind::Int: {
      int32_t n;
      if (!ParseInt(value, &n)) return "a whole number is needed";
      if (f.offset == offsetof(Settings, fontDivisor)) {
        // Checked on a copy, so the record keeps its old divisor when EffectiveFontDivisor would
        // replace the new one.
        Settings probe = s;
        probe.fontDivisor = n;
        if (EffectiveFontDivisor(probe) != n) return "the font divisor is 20, 25, 33, 43 or 56";
      } else if (n < 0 || n > kMaxComputers) {
        return "the computer ID is 1 to 32, or 0 for an unassigned computer";
      }
      WriteInt(s, f, n);
      return "";
    }
    case SettingsFieldKind::Flag:
      if (value == "true") {
        WriteInt(s, f, kTrue);
      } else if (value == "false") {
        WriteInt(s, f, kFalse);
      } else {
        return "true or false is needed";
      }
      return "";
    case SettingsFieldKind::Byte:
      return "it is written by the program";
    case SettingsFieldKind::DriveLetter:
      if (value.size() != 1 || !IsDriveLetter(value[0])) return "a drive letter A to Z is needed";
      bytes[0] = UpperAZ(value[0]);
      return "";
    case SettingsFieldKind::Text:
      // Bytes from 0x80 up pass; the value is padded by PadRight to the full width.
      if (value.size() > f.width) return "at most " + std::to_string(f.width) + " bytes fit";
      for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7F) return "control characters are not allowed";
      }
      std::memcpy(bytes, PadRight(value, f.width).data(), f.width);
      return "";
    case SettingsFieldKind::DriveLetters: {
      // Kept in the order A to Z, as the Source Drives always are.
      bool chosen[26] = {};
      for (char c : value) {
        if (!IsDriveLetter(c)) return "drive letters A to Z are needed, for example CD";
        if (chosen[UpperAZ(c) - 'A']) return "a drive letter is given twice";
        chosen[UpperAZ(c) - 'A'] = true;
      }
      std::string letters;
      for (int i = 0; i < 26; ++i) {
        if (chosen[i]) letters += char('A' + i);
      }
      // The width is checked after duplicates are removed and before any byte changes.
      if (letters.size() > f.width) return "at most " + std::to_string(f.width) + " drives fit";
      std::memcpy(bytes, PadRight(letters, f.width).data(), f.width);
      return "";
    }
  }
  return "cannot be set";
}

}  // namespace px
