#include "app/preferences_dialog.h"

#include <cstring>
#include <optional>
#include <string>

#include "app/dialog_layer.h"
#include "core/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "disks/work_group_names.h"
#include "platform/desktop.h"
#include "platform/system_info.h"
#include "resources/dialogs.h"
#include "settings/registry_settings.h"
#include "settings/settings.h"

namespace px {
namespace {

struct FontChoice {
  int id;
  int32_t divisor;
};
constexpr FontChoice kFontChoices[] = {
    {kFontExtraLarge, 20}, {kFontLarge, 25},      {kFontMedium, 33},
    {kFontSmall, 43},      {kFontExtraSmall, 56},
};

constexpr char kUnassigned[] = "(unassigned)";

std::string Trimmed(const char* field, size_t size) {
  return std::string(TrimRight(std::string_view(field, size)));
}

// The rules of the Work Group box.
// TODO(dialogs): the Work Group engine of the Send work replaces these once it lands.

// Only Yes goes on.
bool Ask(Context& ctx, const std::string& text) {
  return ShowMessage(ctx.ui, Owner::MainWindow, "", text, "?", "YN", 2) == 1;
}

void SetSlot(Context& ctx, int id, int32_t status, std::string_view name) {
  ctx.workGroup.computerStatus[id] = status;
  const std::string padded = PadRight(name, kComputerNameLength);
  std::memcpy(ctx.workGroup.computerNames[id].data(), padded.data(), kComputerNameLength);
}

void SetThisComputerName(Context& ctx, std::string_view name) {
  const std::string padded = PadRight(name, sizeof ctx.settings.computerName);
  std::memcpy(ctx.settings.computerName, padded.data(), sizeof ctx.settings.computerName);
}

// The name of this computer as the settings would make it: the host name.
std::string HostComputerName() { return ReadHostName(sizeof(Settings::computerName) - 1); }

void OpenWorkGroupBox(Context& ctx) {
  SyncWorkGroupNames(ctx, false);
  if (ctx.settings.computerId != 0) return;
  for (int id = 1; id <= kMaxComputers; ++id) {
    if (ctx.workGroup.computerStatus[id] < kSlotAssigned) {
      ctx.settings.idAutoAssigned = kTrue;
      ctx.settings.computerId = id;
      SetThisComputerName(ctx, HostComputerName());
      SetSlot(ctx, id, kSlotAssigned, HostComputerName());
      return;
    }
  }
  ShowMessage(ctx.ui, Owner::MainWindow, "Computer ID error",
              "This workgroup already has the maximum number of computers assigned to it.\r\r"
              "If you wish to remove a computer from the workgroup and replace it with this "
              "computer, select the Computer ID # of the computer you are replacing, then click "
              "the \"Assign ID #\" button.\r\rIf you are not trying to add a new computer to the "
              "workgroup, you may be receiving this warning because the setup file has been "
              "corrupted or erased. In that case, select the previously used ID number for this "
              "computer, then click the \"Assign ID #\" button to restore it to the work group.",
              "X", "O", 1);
}

void SetComputerName(Context& ctx, int id, std::string_view typed) {
  const std::string name(TrimLeft(typed).substr(0, kComputerNameLength));
  SetSlot(ctx, id, ctx.workGroup.computerStatus[id], name);
  if (id == ctx.settings.computerId) SetThisComputerName(ctx, name);
}

bool AssignComputerId(Context& ctx, int id) {
  if (id < 1 || id > kMaxComputers || id == ctx.settings.computerId) return false;
  if (ctx.workGroup.computerStatus[id] >= kSlotAssigned &&
      !Ask(ctx, "Are you sure you want to remove computer number " + std::to_string(id) +
                    " from the work group and replace it with this computer?")) {
    return false;
  }
  std::string name;
  const int32_t old = ctx.settings.computerId;
  if (old >= 1 && old <= kMaxComputers) {
    name = Trimmed(ctx.workGroup.computerNames[old].data(), kComputerNameLength);
    SetSlot(ctx, old, kSlotNotInGroup, "");
  }
  if (name.empty()) name = HostComputerName();
  ctx.settings.computerId = id;
  SetSlot(ctx, id, kSlotAssigned, name);
  SetThisComputerName(ctx, name);
  return true;
}

bool DeleteComputerId(Context& ctx, int id) {
  if (id < 1 || id > kMaxComputers || ctx.workGroup.computerStatus[id] == kSlotNotInGroup) {
    return false;
  }
  if (!Ask(ctx, "Are you sure you want to remove computer number " + std::to_string(id) +
                    " from the work group?")) {
    return false;
  }
  SetSlot(ctx, id, kSlotNotInGroup, "");
  if (id == ctx.settings.computerId) {
    ctx.settings.computerId = 0;
    SetThisComputerName(ctx, "");
  }
  return true;
}

void CloseWorkGroupBox(Context& ctx, bool ok) {
  if (!ok) {
    LoadSettings(ctx);
    SyncWorkGroupNames(ctx, true);
    return;
  }
  const int32_t id = ctx.settings.computerId;
  if (id >= 1 && id <= kMaxComputers) {
    SetSlot(ctx, id, kSlotAssigned,
            std::string_view(ctx.settings.computerName, sizeof ctx.settings.computerName));
  }
  SaveSettings(ctx);
  SaveWorkGroupNames(ctx);
  SyncWorkGroupNames(ctx, true);
}

void ShowFontChoice(Dialog& d, int32_t divisor) {
  for (const FontChoice& f : kFontChoices) d.SetChecked(f.id, f.divisor == divisor);
}

// The Work Group box: `selectedId` is the ID shown in the ID # list, 0 for none.
struct WorkGroupBox {
  WorkGroupBox(Context& context, Dialog& dialog) : ctx(context), d(dialog) {}
  Context& ctx;
  Dialog& d;
  int selectedId = 0;

  WorkGroupTable& table() { return ctx.workGroup; }
  std::string SlotName(int id) {
    return Trimmed(table().computerNames[id].data(), kComputerNameLength);
  }

  void ShowStatusLine() {
    const int32_t id = ctx.settings.computerId;
    d.SetText(kWorkGroupStatusLine, id == 0 ? std::string("This computer is unassigned")
                                            : "This is computer # " + std::to_string(id));
  }
  // The Name box for the slot shown in the ID # list.
  void ShowName() {
    if (selectedId < 1 || selectedId > kMaxComputers) {
      d.SetText(kWorkGroupName, "");
      d.Enable(kWorkGroupName, false);
    } else if (table().computerStatus[selectedId] == kSlotNotInGroup) {
      d.SetText(kWorkGroupName, kUnassigned);
      d.Enable(kWorkGroupName, false);
    } else {
      d.SetText(kWorkGroupName, SlotName(selectedId));
      d.Enable(kWorkGroupName, true);
    }
  }

  void Fill() {
    std::vector<std::string> ids;
    for (int id = 1; id <= kMaxComputers; ++id) ids.push_back(std::to_string(id));
    d.SetRows(kWorkGroupIdList, ids);
    const int32_t id = ctx.settings.computerId;
    ShowStatusLine();
    if (id < 1 || id > kMaxComputers) {
      selectedId = 0;
      d.Select(kWorkGroupIdList, -1);
      d.SetText(kWorkGroupName, "");
      d.Enable(kWorkGroupName, false);
      return;
    }
    selectedId = id;
    d.Select(kWorkGroupIdList, id - 1);
    d.SetText(kWorkGroupName, Trimmed(ctx.settings.computerName, sizeof ctx.settings.computerName));
    d.Enable(kWorkGroupName, true);
  }

  void IdPicked() {
    const std::string text = d.Text(kWorkGroupIdList);
    selectedId = 0;
    for (char c : text) {
      if (c < '0' || c > '9' || selectedId > kMaxComputers) {
        selectedId = 0;
        break;
      }
      selectedId = selectedId * 10 + (c - '0');
    }
    if (selectedId >= 1 && selectedId <= kMaxComputers) ShowName();
  }

  void NameTyped() {
    if (selectedId < 1 || selectedId > kMaxComputers) return d.SetText(kWorkGroupName, "");
    if (table().computerStatus[selectedId] == kSlotNotInGroup) {
      return d.SetText(kWorkGroupName, kUnassigned);
    }
    std::string name;
    std::string refused;
    if (!TypedTextToWindows1252(d.Text(kWorkGroupName), &name, &refused)) {
      // The names file is Windows-1252 text, one line per computer: a line end would split the
      // file and a character outside the code page cannot be written.
      ShowMessage(ctx.ui, Owner::MainWindow, "Computer name",
                  (refused.empty() ? std::string("A line end or other control character")
                                   : "The character \"" + refused + "\"") +
                      " cannot be part of a computer name. The name stays as it was.",
                  "!", "O", 1);
      d.SetText(kWorkGroupName, SlotName(selectedId));
      return;
    }
    SetComputerName(ctx, selectedId, name);
  }

  void AssignClicked() {
    if (!AssignComputerId(ctx, selectedId)) return;
    ShowStatusLine();
    d.Enable(kWorkGroupName, true);
    d.SetText(kWorkGroupName, Trimmed(ctx.settings.computerName, sizeof ctx.settings.computerName));
  }

  void DeleteClicked() {
    const bool wasThisComputer = selectedId == ctx.settings.computerId;
    if (!DeleteComputerId(ctx, selectedId)) return;
    d.SetText(kWorkGroupName, kUnassigned);
    d.Enable(kWorkGroupName, false);
    // The Parts' own words for this moment, unlike the ones at opening.
    if (wasThisComputer) d.SetText(kWorkGroupStatusLine, "This is computer is unassigned");
  }
};

}  // namespace

void ShowPreferences(Context& ctx, DialogLayer& layer) {
  OpenWorkGroupBox(ctx);
  const int32_t fontAtOpening = ctx.settings.fontDivisor;
  DialogProcedure procedure;
  std::optional<WorkGroupBox> box;
  procedure.init = [&](Dialog& d) {
    if (EffectiveFontDivisor(ctx.settings) != ctx.settings.fontDivisor) {
      ctx.settings.fontDivisor = kFontDivisorDefault;
    }
    ShowFontChoice(d, ctx.settings.fontDivisor);
    box.emplace(ctx, d);
    box->Fill();
    d.SetChecked(kReminders, IsSet(ctx.settings.remindersOn));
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
      case kPreferencesHelp:
        layer.ShowHelp(kPreferencesHelpTopic);
        break;
      case kWorkGroupIdList:
        box->IdPicked();
        break;
      case kWorkGroupName:
        if (event == ControlEvent::kTextChanged) box->NameTyped();
        break;
      case kWorkGroupAssign:
        box->AssignClicked();
        break;
      case kWorkGroupDelete:
        box->DeleteClicked();
        break;
      case kIdOk:
        if (ctx.settings.fontDivisor != fontAtOpening) {
          ShowMessage(
              ctx.ui, Owner::MainWindow, "Font size",
              std::string("The new font size will take effect next time you run ") + kProgramName,
              "i", "O", 1);
        }
        ApplyReminderSetting(ctx, IsSet(ctx.settings.remindersOn));
        CloseWorkGroupBox(ctx, true);
        d.End(kIdOk);
        break;
      case kIdCancel:
        CloseWorkGroupBox(ctx, false);
        d.End(kIdCancel);
        break;
    }
  };
  layer.RunDialog(kPreferencesDialog, procedure);
}

}  // namespace px
