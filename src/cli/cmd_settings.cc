// paxtrel settings [set NAME VALUE]: shows or changes the settings record of this computer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "core/context.h"
#include "core/text.h"
#include "platform/desktop.h"
#include "settings/settings.h"

namespace px {
namespace {

enum class Kind { Int, Flag, Byte, DriveLetter, Text, DriveLetters };

struct Field {
  const char* name;
  Kind kind;
  size_t offset;
  size_t width;  // of a text field
};

#define PX_FIELD(name, kind) \
  { #name, Kind::kind, offsetof(Settings, name), sizeof(Settings::name) }

// In the order of the record; the reserved areas are left out.
const Field kFields[] = {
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
    // The version stamp is written by every save; setting it by hand would not last.
    PX_FIELD(versionMajorMinor, Byte),
    PX_FIELD(versionRelease, Byte),
    PX_FIELD(transferDrive, DriveLetter),
    PX_FIELD(computerName, Text),
    PX_FIELD(sourceDrives, DriveLetters),
};

#undef PX_FIELD

constexpr int kMaxComputers = 32;

char* FieldBytes(Settings& s, const Field& f) { return reinterpret_cast<char*>(&s) + f.offset; }

int32_t ReadInt(Settings& s, const Field& f) {
  int32_t value;
  std::memcpy(&value, FieldBytes(s, f), sizeof value);
  return value;
}

void WriteInt(Settings& s, const Field& f, int32_t value) {
  std::memcpy(FieldBytes(s, f), &value, sizeof value);
}

// A text of the record for one output line: control bytes are written as \xNN so that a
// damaged record cannot break the line, the rest is shown as the desktop shows names.
std::string Printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c < 0x20 || c == 0x7F) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return DisplayText(out);
}

std::string FormatValue(Settings& s, const Field& f) {
  const char* bytes = FieldBytes(s, f);
  switch (f.kind) {
    case Kind::Int:
      return std::to_string(ReadInt(s, f));
    case Kind::Flag:
      return IsSet(ReadInt(s, f)) ? "true" : "false";
    case Kind::Byte:
      return std::to_string(static_cast<unsigned char>(bytes[0]));
    case Kind::DriveLetter:
    case Kind::Text:
    case Kind::DriveLetters:
      return Printable(TrimRight(std::string_view(bytes, f.width)));
  }
  return "";
}

int ShowSettings(Context& ctx) {
  for (const Field& f : kFields) {
    std::printf("%s=%s\n", f.name, FormatValue(ctx.settings, f).c_str());
  }
  return 0;
}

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

// Checks `value` for the field and writes it into the record; an error text when it does not fit.
std::string SetField(Settings& s, const Field& f, const std::string& value) {
  char* bytes = FieldBytes(s, f);
  switch (f.kind) {
    case Kind::Int: {
      int32_t n;
      if (!ParseInt(value, &n)) return "a whole number is needed";
      if (f.offset == offsetof(Settings, fontDivisor)) {
        Settings probe = s;
        probe.fontDivisor = n;
        if (EffectiveFontDivisor(probe) != n) return "the font divisor is 20, 25, 33, 43 or 56";
      } else if (n < 0 || n > kMaxComputers) {
        return "the computer ID is 1 to 32, or 0 for an unassigned computer";
      }
      WriteInt(s, f, n);
      return "";
    }
    case Kind::Flag:
      if (value == "true") {
        WriteInt(s, f, kTrue);
      } else if (value == "false") {
        WriteInt(s, f, kFalse);
      } else {
        return "true or false is needed";
      }
      return "";
    case Kind::Byte:
      return "it is written by the program";
    case Kind::DriveLetter:
      if (value.size() != 1 || !IsDriveLetter(value[0])) return "a drive letter A to Z is needed";
      bytes[0] = UpperAZ(value[0]);
      return "";
    case Kind::Text:
      if (value.size() > f.width) return "at most " + std::to_string(f.width) + " bytes fit";
      for (unsigned char c : value) {
        if (c < 0x20 || c == 0x7F) return "control characters are not allowed";
      }
      std::memcpy(bytes, PadRight(value, f.width).data(), f.width);
      return "";
    case Kind::DriveLetters: {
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
      if (letters.size() > f.width) return "at most " + std::to_string(f.width) + " drives fit";
      std::memcpy(bytes, PadRight(letters, f.width).data(), f.width);
      return "";
    }
  }
  return "cannot be set";
}

int ChangeSetting(Context& ctx, const std::string& name, const std::string& value) {
  const Field* field = nullptr;
  for (const Field& f : kFields) {
    if (name == f.name) field = &f;
  }
  if (!field) {
    std::fprintf(stderr, "paxtrel settings: no setting is called \"%s\"\n", name.c_str());
    return 2;
  }
  Settings changed = ctx.settings;
  std::string error = SetField(changed, *field, value);
  if (!error.empty()) {
    std::fprintf(stderr, "paxtrel settings: %s cannot be \"%s\": %s\n", field->name, value.c_str(),
                 error.c_str());
    return 2;
  }
  Settings before = ctx.settings;
  ctx.settings = changed;
  if (SaveSettings(ctx) != 1) {
    ctx.settings = before;
    return 1;
  }
  return 0;
}

}  // namespace

int RunSettingsCommand(Context& ctx, const Args& args) {
  if (args.empty()) return ShowSettings(ctx);
  if (args.size() == 3 && args[0] == "set") return ChangeSetting(ctx, args[1], args[2]);
  std::fputs("usage: paxtrel settings [set NAME VALUE]\n", stderr);
  return 2;
}

}  // namespace px
