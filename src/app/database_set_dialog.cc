/*
 * Fills the three set choices from ReadDatabaseSetChoices, labels each with its scan stamp
 * rewritten for the desktop's locale, and moves ctx.currentDatabaseSet as soon as a choice is
 * clicked. OK and Cancel only close the dialog.
 */
#include "app/database_set_dialog.h"

#include "app/context.h"
#include "app/dialog_layer.h"
#include "core/status.h"
#include "resources/dialogs.h"
#include "scan/database_sets.h"

namespace px {

namespace {

// Reads `width` decimal digits from `at`, so " 3" reads as 3. False when the text is too short or
// holds another byte.
bool ReadNumber(std::string_view text, size_t at, size_t width, int* out) {
  if (at + width > text.size()) return false;
  int n = 0;
  for (size_t i = at; i < at + width; ++i) {
    const char c = text[i] == ' ' && i == at ? '0' : text[i];
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  *out = n;
  return true;
}

// A set's stamp for a person: "12/17/2026 15:04:05" (or an older "12/17/2026  3:04 PM") as the
// desktop's locale writes it; a stamp of another form as it stands.
std::string StampForPerson(Context& ctx, const std::string& stamp) {
  int month, day, year, hour, minute, second = 0;
  // The minute read needs at least 16 bytes, so the byte checks after it stay inside the stamp.
  const bool read = ReadNumber(stamp, 0, 2, &month) && ReadNumber(stamp, 3, 2, &day) &&
                    ReadNumber(stamp, 6, 4, &year) && ReadNumber(stamp, 11, 2, &hour) &&
                    ReadNumber(stamp, 14, 2, &minute) && stamp[2] == '/' && stamp[5] == '/' &&
                    stamp[13] == ':';
  if (!read) return stamp;
  if (stamp.size() >= 19 && stamp[16] == ':') {
    if (!ReadNumber(stamp, 17, 2, &second)) return stamp;
  } else if (stamp.size() >= 19 && (stamp[17] == 'A' || stamp[17] == 'P')) {
    hour = hour % 12 + (stamp[17] == 'P' ? 12 : 0);
  }
  LocalTime t;
  t.year = int16_t(year);
  t.month = int8_t(month);
  t.day = int8_t(day);
  t.hour = int8_t(hour);
  t.minute = int8_t(minute);
  t.second = int8_t(second);
  return DateTimeForPerson(ctx.ui, t, stamp);
}

}  // namespace

void SelectDatabaseSet(Context& ctx, DialogLayer& layer) {
  const DatabaseSetChoices choices =
      ReadDatabaseSetChoices(*ctx.files, ctx.ui, ctx.programFolder, ctx.currentDatabaseSet);
  const auto showCurrent = [&](Dialog& d) {
    for (int n = 1; n <= 3; ++n)
      d.SetChecked(kDatabaseSetChoices[n - 1], n == ctx.currentDatabaseSet);
  };
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    showCurrent(d);
    for (int n = 1; n <= 3; ++n) {
      d.SetText(kDatabaseSetChoices[n - 1], StampForPerson(ctx, choices.labels[n - 1]));
      d.Enable(kDatabaseSetChoices[n - 1], choices.enabled[n - 1]);
    }
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent) {
    for (int n = 1; n <= 3; ++n) {
      if (id == kDatabaseSetChoices[n - 1]) {
        // The buttons are set again from ctx.currentDatabaseSet afterwards, so they show whichever
        // set ChooseDatabaseSet left chosen.
        ChooseDatabaseSet(choices, n, &ctx.currentDatabaseSet);
        showCurrent(d);
      }
    }
    if (id == kDatabaseSetHelp) layer.ShowHelp(kDatabaseSetHelpTopic);
    // Both codes simply close: a click has already taken effect.
    if (id == kIdOk || id == kIdCancel) d.End(id);
  };
  layer.RunDialog(kDatabaseSetDialog, procedure);
}

}  // namespace px
