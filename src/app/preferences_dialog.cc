/*
 * Runs the Preferences dialog over a Work Group box that the engine fills and updates. Settings
 * change in ctx.settings as each control is used, and each Work Group event goes through an engine
 * call, after which the box is redrawn from the engine's result. OK announces a changed font
 * divisor, applies the reminder setting, copies this computer's own ID and name into the table and
 * saves; Cancel reloads the settings and resyncs the table. The procedures capture the box and the
 * opening divisor by reference, so they are valid only while RunDialog runs.
 */
#include "app/preferences_dialog.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/context.h"
#include "app/dialog_layer.h"
#include "app/work_group_dialogs.h"
#include "core/messages.h"
#include "core/text.h"
#include "disks/work_group_names.h"
#include "platform/desktop.h"
#include "resources/dialogs.h"
#include "settings/registry_settings.h"
#include "settings/settings.h"

namespace px {
namespace {

// Pairs each font radio button with the divisor it stores: the larger the font, the smaller the
// divisor, from 20 for extra large to 56 for extra small.
struct FontChoice {
  int id;
  int32_t divisor;
};
constexpr FontChoice kFontChoices[] = {
    {kFontExtraLarge, 20}, {kFontLarge, 25},      {kFontMedium, 33},
    {kFontSmall, 43},      {kFontExtraSmall, 56},
};

void ShowFontChoice(Dialog& d, int32_t divisor) {
  for (const FontChoice& f : kFontChoices) d.SetChecked(f.id, f.divisor == divisor);
}

// Shows the Work Group box as the engine left it.
void ShowWorkGroupBox(Dialog& d, const WorkGroupBox& box) {
  d.SetText(kWorkGroupStatusLine, box.statusText);
  // The ID list's rows hold IDs from 1 upward, so ID text "5" selects row 4; empty text gives -1,
  // and so does text that atoi reads as 0, such as non-digits.
  const int row = box.idText.empty() ? -1 : std::atoi(box.idText.c_str()) - 1;
  // An ID beyond kMaxComputers leaves the current selection alone, and the list is re-selected
  // only when the row differs.
  if (row >= -1 && row < kMaxComputers && d.Selection(kWorkGroupIdList) != row) {
    d.Select(kWorkGroupIdList, row);
  }
  d.SetText(kWorkGroupName, box.nameText);
  d.Enable(kWorkGroupName, box.nameEnabled);
}

// The names file is Windows-1252 text, one line per computer: a line end would split it and a
// character outside the code page cannot be written. Such a name is refused and the box shows
// the name that stands. Otherwise the engine takes the name in the file's code page.
void NameTyped(Context& ctx, Dialog& d, WorkGroupBox& box) {
  std::string name;
  std::string refused;
  // Only a slot from 1 to kMaxComputers that is in the group has its typed text checked and
  // converted; otherwise name stays empty and the engine receives an empty name.
  const bool slotTakesNames = box.selectedId >= 1 && box.selectedId <= kMaxComputers &&
                              ctx.workGroup.computerStatus[box.selectedId] != kSlotNotInGroup;
  if (slotTakesNames && !TypedTextToWindows1252(d.Text(kWorkGroupName), &name, &refused)) {
    ShowMessage(ctx.ui, Owner::MainWindow, "Computer name",
                (refused.empty() ? std::string("A line end or other control character")
                                 : "The character \"" + refused + "\"") +
                    " cannot be part of a computer name. The name stays as it was.",
                "!", "O", 1);
    // Puts back the stored name, a fixed-width field of kComputerNameLength bytes, with its
    // trailing padding trimmed.
    d.SetText(kWorkGroupName,
              TrimRight(std::string_view(ctx.workGroup.computerNames[box.selectedId].data(),
                                         kComputerNameLength)));
    return;
  }
  ChangeWorkGroupName(ctx, &box, name);
  // The box keeps what the user typed unless the engine put something else there.
  if (box.nameText != name) d.SetText(kWorkGroupName, box.nameText);
}

}  // namespace

void ShowPreferences(Context& ctx, DialogLayer& layer) {
  WorkGroupBox box;
  OpenWorkGroupBox(ctx, &box);
  // Taken before init, which may replace an out-of-range divisor with the default, so that
  // replacement also counts as a change at OK.
  const int32_t fontAtOpening = ctx.settings.fontDivisor;
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    // A stored divisor that EffectiveFontDivisor would not use is reset, so that exactly one font
    // button can show checked.
    if (EffectiveFontDivisor(ctx.settings) != ctx.settings.fontDivisor) {
      ctx.settings.fontDivisor = kFontDivisorDefault;
    }
    ShowFontChoice(d, ctx.settings.fontDivisor);
    std::vector<std::string> ids;
    for (int id = 1; id <= kMaxComputers; ++id) ids.push_back(std::to_string(id));
    d.SetRows(kWorkGroupIdList, ids);
    ShowWorkGroupBox(d, box);
    d.SetChecked(kReminders, IsSet(ctx.settings.remindersOn));
    d.SetChecked(kSendHiddenFiles, IsSet(ctx.settings.sendHiddenFiles));
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent event) {
    for (const FontChoice& f : kFontChoices) {
      if (id == f.id) {
        ShowFontChoice(d, f.divisor);
        ctx.settings.fontDivisor = f.divisor;
      }
    }
    switch (id) {
      case kReminders:
        ctx.settings.remindersOn = d.IsChecked(kReminders) ? kTrue : kFalse;
        break;
      case kSendHiddenFiles:
        ctx.settings.sendHiddenFiles = d.IsChecked(kSendHiddenFiles) ? kTrue : kFalse;
        break;
      case kPreferencesHelp:
        layer.ShowHelp(kPreferencesHelpTopic);
        break;
      case kWorkGroupIdList:
        SelectWorkGroupId(ctx, &box, d.Text(kWorkGroupIdList));
        ShowWorkGroupBox(d, box);
        break;
      case kWorkGroupName:
        if (event == ControlEvent::kTextChanged) NameTyped(ctx, d, box);
        break;
      case kWorkGroupAssign:
        AssignWorkGroupId(ctx, &box);
        ShowWorkGroupBox(d, box);
        break;
      case kWorkGroupDelete:
        DeleteWorkGroupId(ctx, &box);
        ShowWorkGroupBox(d, box);
        break;
      case kIdOk:
        if (ctx.settings.fontDivisor != fontAtOpening) {
          ShowMessage(
              ctx.ui, Owner::MainWindow, "Font size",
              std::string("The new font size will take effect next time you run ") + kProgramName,
              "i", "O", 1);
        }
        ApplyReminderSetting(*ctx.registry, ctx.programFolder, IsSet(ctx.settings.remindersOn));
        // An ID of 0 or one out of range leaves the table alone; otherwise this computer's own
        // slot is marked assigned and given its name, copied at full fixed width, before the save.
        if (ctx.settings.computerId >= 1 && ctx.settings.computerId <= kMaxComputers) {
          const int32_t slot = ctx.settings.computerId;
          ctx.workGroup.computerStatus[slot] = kSlotAssigned;
          std::memcpy(ctx.workGroup.computerNames[slot].data(), ctx.settings.computerName,
                      kComputerNameLength);
        }
        SaveWorkGroupChanges(ctx);
        d.End(kIdOk);
        break;
      case kIdCancel:
        // Every change was made at once, so cancelling reloads the settings from disk and brings
        // the Work Group table back in line with them.
        LoadSettings(*ctx.files, ctx.ui, ctx.programFolder, &ctx.settings, &ctx.driveTable);
        SyncWorkGroupNames(*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder,
                           ctx.workGroup, true);
        d.End(kIdCancel);
        break;
    }
  };
  layer.RunDialog(kPreferencesDialog, procedure);
}

}  // namespace px
