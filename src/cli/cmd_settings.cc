// paxtrel settings [set NAME VALUE]: shows or changes the settings record of this computer.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "app/context.h"
#include "app/settings_fields.h"
#include "cli/commands.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "platform/desktop.h"
#include "settings/settings.h"

namespace px {

// A byte below 0x20, or 0x7F, becomes four characters: a tab (0x09) is written \x09. The five-byte
// buffer holds those four plus the terminating NUL.
std::string PrintableText(std::string_view bytes) {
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

namespace {

// Prints one NAME=VALUE line per field; the note follows after one blank, and only when
// `SettingsFieldNote` returns text.
int ShowSettings(Context& ctx) {
  for (const SettingsField& f : SettingsFields()) {
    std::string note = SettingsFieldNote(ctx.settings, f);
    std::printf("%s=%s%s%s\n", f.name, PrintableText(SettingsFieldValue(ctx.settings, f)).c_str(),
                note.empty() ? "" : " ", note.c_str());
  }
  return 0;
}

int ChangeSetting(Context& ctx, const std::string& name, const std::string& value) {
  const SettingsField* field = FindSettingsField(name);
  if (!field) {
    std::fprintf(stderr, "paxtrel settings: no setting is called \"%s\"\n", name.c_str());
    return kExitUsage;
  }
  // The value is tried on a copy, so a value that `SetSettingsField` rejects leaves `ctx.settings`
  // untouched.
  Settings changed = ctx.settings;
  std::string error = SetSettingsField(changed, *field, value);
  if (!error.empty()) {
    std::fprintf(stderr, "paxtrel settings: %s cannot be \"%s\": %s\n", field->name, value.c_str(),
                 error.c_str());
    return kExitUsage;
  }
  Settings before = ctx.settings;
  ctx.settings = changed;
  // The context holds the new value while it is saved; any result other than 1 puts the old record
  // back, so `ctx.settings` never keeps a value that was not saved.
  if (SaveSettings(*ctx.files, ctx.ui, ctx.programFolder, ctx.settings) != 1) {
    ctx.settings = before;
    return kExitFailed;
  }
  return 0;
}

}  // namespace

int RunSettingsCommand(Context& ctx, const Args& args) {
  if (args.empty()) return ShowSettings(ctx);
  // Only the exact form "set NAME VALUE" (three words) changes a setting; anything else gets the
  // usage text.
  if (args.size() == 3 && args[0] == "set") return ChangeSetting(ctx, args[1], args[2]);
  std::fputs("usage: paxtrel settings [set NAME VALUE]\n", stderr);
  return kExitUsage;
}

}  // namespace px
