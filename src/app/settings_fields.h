// The fields of the settings record that a person may see and change by name, and the checks
// a new value must pass. The terminal's `settings` command and the Preferences dialog share them.
#pragma once
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "settings/settings_record.h"

namespace px {

enum class SettingsFieldKind { Int, Flag, Byte, DriveLetter, Text, DriveLetters };

struct SettingsField {
  const char* name;
  SettingsFieldKind kind;
  size_t offset;
  size_t width;  // of a text field
};

// Every field, in the order of the record; the reserved areas are left out.
std::span<const SettingsField> SettingsFields();
// The field called `name`, or null.
const SettingsField* FindSettingsField(std::string_view name);

// The field's value as the program uses it, as text: a number, "true" or "false", or the text
// bytes without their padding blanks (raw bytes: displaying them safely is the caller's
// business). A stored font divisor out of range gives the divisor used instead (33).
std::string SettingsFieldValue(Settings& s, const SettingsField& f);

// What a person must know beside the value: "(stored: 99, out of range)" when the record holds a
// value the program does not use; else empty.
std::string SettingsFieldNote(Settings& s, const SettingsField& f);

// Checks `value` for the field and writes it into the record. Returns an empty text when it was
// written, else why it does not fit (the record is then unchanged).
std::string SetSettingsField(Settings& s, const SettingsField& f, const std::string& value);

}  // namespace px
