/*
 * Makes the decisions of the Work Group Configuration dialog and of the Preferences Work Group
 * box. They work on ctx.workGroup, which holds a status and a fixed-width name for each slot
 * 1..kMaxComputers, and on ctx.settings, which holds this computer's ID and name. A dialog opens
 * with an unforced SyncWorkGroupNames, then edits the table and the WorkGroupBox in memory, and
 * closes with a save followed by a forced sync. Names are stored blank-padded and read back
 * trimmed. Whenever a slot is this computer's, the functions here write the same name to it and to
 * computerName.
 */
#include "app/work_group_dialogs.h"

#include <cstring>

#include "app/context.h"
#include "core/messages.h"
#include "core/text.h"
#include "disks/work_group_names.h"
#include "platform/system_info.h"
#include "settings/settings.h"

namespace px {

const char kWorkGroupConfigurationText[] =
    "Use the drop-down list below to select the actual number of computers you will "
    "synchronizing on a regular basis. You can always add or remove computers from your Work "
    "Group using the Preferences dialog (Setup > Preferences).";

namespace {

constexpr char kUnassigned[] = "(unassigned)";

std::string_view SlotName(const Context& ctx, int id) {
  return TrimRight(std::string_view(ctx.workGroup.computerNames[id].data(), kComputerNameLength));
}

// Exactly kComputerNameLength bytes are copied; SlotName reads them back with the trailing blanks
// trimmed.
void SetSlotName(Context& ctx, int id, std::string_view name) {
  const std::string padded = PadRight(name, kComputerNameLength);
  std::memcpy(ctx.workGroup.computerNames[id].data(), padded.data(), kComputerNameLength);
}

void SetComputerName(Context& ctx, std::string_view name) {
  const std::string padded = PadRight(name, sizeof ctx.settings.computerName);
  std::memcpy(ctx.settings.computerName, padded.data(), sizeof ctx.settings.computerName);
}

std::string HostName() { return ReadHostName(sizeof(Settings::computerName) - 1); }

std::string ThisComputerText(int id) {
  return id == 0 ? "This computer is unassigned" : "This is computer # " + std::to_string(id);
}

bool Ask(Context& ctx, const std::string& question) {
  return ShowMessage(ctx.ui, Owner::MainWindow, "", question, "?", "YN", 2) == 1;
}

bool ValidId(int id) { return id >= 1 && id <= kMaxComputers; }

// Returns 0 for anything that is not a plain decimal number after trimming; at most 9 digits keeps
// the value inside int. Example: " 7 " gives 7, "12a" gives 0.
int NumberOf(std::string_view text) {
  text = TrimRight(TrimLeft(text));
  if (text.empty() || text.size() > 9) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

void OpenWorkGroupConfiguration(Context& ctx) {
  SyncWorkGroupNames(*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder, ctx.workGroup,
                     false);
}

std::string WorkGroupSizeEntry(int count) { return RightAligned(count, 2); }

// "33" or "" falls outside 1..kMaxComputers and keeps current; the " 5" made by WorkGroupSizeEntry
// reads back as 5.
int ChosenWorkGroupSize(std::string_view shownText, int current) {
  const int n = NumberOf(shownText);
  return ValidId(n) ? n : current;
}

void CloseWorkGroupConfiguration(Context& ctx, int count) {
  WorkGroupTable& table = ctx.workGroup;
  // Example with count 3: slots 1 to 3 that were out of the group become open with blank names,
  // while slots already open or assigned keep their names. Every slot from 4 up leaves the group
  // with its name blanked.
  for (int id = 1; id <= kMaxComputers; ++id) {
    if (id <= count) {
      if (table.computerStatus[id] == kSlotNotInGroup) {
        table.computerStatus[id] = kSlotOpen;
        SetSlotName(ctx, id, "");
      }
    } else {
      table.computerStatus[id] = kSlotNotInGroup;
      SetSlotName(ctx, id, "");
    }
  }
  // Saved before the forced sync, so the sync works from the new table.
  SaveWorkGroupNames(*ctx.files, ctx.ui, ctx.programFolder, ctx.workGroup);
  SyncWorkGroupNames(*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder, ctx.workGroup,
                     true);
}

void OpenWorkGroupBox(Context& ctx, WorkGroupBox* box) {
  // Synced first, so the free-slot search below sees the current statuses.
  SyncWorkGroupNames(*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder, ctx.workGroup,
                     false);
  Settings& s = ctx.settings;
  if (s.computerId == 0) {
    int free = 0;
    // Stops at the lowest-numbered slot whose status is below kSlotAssigned.
    for (int id = 1; id <= kMaxComputers && free == 0; ++id) {
      if (ctx.workGroup.computerStatus[id] < kSlotAssigned) free = id;
    }
    if (free != 0) {
      s.idAutoAssigned = kTrue;
      s.computerId = free;
      ctx.workGroup.computerStatus[free] = kSlotAssigned;
      SetComputerName(ctx, HostName());
      SetSlotName(ctx, free, TrimRight(std::string_view(s.computerName, sizeof s.computerName)));
    } else {
      ShowMessage(
          ctx.ui, Owner::MainWindow, "Computer ID error",
          "This workgroup already has the maximum number of computers assigned to it.\r\rIf you "
          "wish to remove a computer from the workgroup and replace it with this computer, "
          "select the Computer ID # of the computer you are replacing, then click the \"Assign "
          "ID #\" button.\r\rIf you are not trying to add a new computer to the workgroup, you "
          "may be receiving this warning because the setup file has been corrupted or erased. In "
          "that case, select the previously used ID number for this computer, then click the "
          "\"Assign ID #\" button to restore it to the work group.",
          "X", "O", 1);
    }
  }
  *box = WorkGroupBox();
  // The box has just been cleared; with no valid ID only the status line is filled, and the name
  // box stays disabled.
  box->statusText = ThisComputerText(s.computerId);
  if (ValidId(s.computerId)) {
    box->selectedId = s.computerId;
    box->idText = std::to_string(s.computerId);
    box->nameText = TrimRight(std::string_view(s.computerName, sizeof s.computerName));
    box->nameEnabled = true;
  }
}

void SelectWorkGroupId(Context& ctx, WorkGroupBox* box, std::string_view shownText) {
  // idText keeps the trimmed text even when it is not a valid ID; in that case the name fields
  // stay as they were.
  box->selectedId = NumberOf(shownText);
  box->idText = std::string(TrimRight(TrimLeft(shownText)));
  if (!ValidId(box->selectedId)) return;
  if (ctx.workGroup.computerStatus[box->selectedId] == kSlotNotInGroup) {
    box->nameText = kUnassigned;
    box->nameEnabled = false;
  } else {
    box->nameText = SlotName(ctx, box->selectedId);
    box->nameEnabled = true;
  }
}

void ChangeWorkGroupName(Context& ctx, WorkGroupBox* box, std::string_view text) {
  const int id = box->selectedId;
  if (!ValidId(id)) {
    box->nameText.clear();
    return;
  }
  if (ctx.workGroup.computerStatus[id] == kSlotNotInGroup) {
    box->nameText = kUnassigned;
    return;
  }
  // The box keeps the text as typed, while the slot gets it without leading blanks and cut to
  // kComputerNameLength.
  const std::string_view name = TrimLeft(text).substr(0, kComputerNameLength);
  box->nameText = std::string(text);
  SetSlotName(ctx, id, name);
  if (id == ctx.settings.computerId) SetComputerName(ctx, name);
}

void AssignWorkGroupId(Context& ctx, WorkGroupBox* box) {
  const int id = box->selectedId;
  Settings& s = ctx.settings;
  // Choosing the slot this computer already holds does nothing.
  if (!ValidId(id) || id == s.computerId) return;
  if (ctx.workGroup.computerStatus[id] >= kSlotAssigned &&
      !Ask(ctx, "Are you sure you want to remove computer number " + std::to_string(id) +
                    " from the work group and replace it with this computer?"))
    return;
  std::string name;
  // The old slot leaves the group before the new one is taken, and its name comes along. Without
  // an old slot, or when its name is blank, the host name is used instead.
  if (ValidId(s.computerId)) {
    name = SlotName(ctx, s.computerId);
    ctx.workGroup.computerStatus[s.computerId] = kSlotNotInGroup;
    SetSlotName(ctx, s.computerId, "");
  }
  if (TrimRight(name).empty()) name = HostName();
  // Example: an old name "Office  " becomes "Office" in the new slot and in computerName.
  name = std::string(TrimRight(name)).substr(0, kComputerNameLength);
  s.computerId = id;
  ctx.workGroup.computerStatus[id] = kSlotAssigned;
  SetSlotName(ctx, id, name);
  SetComputerName(ctx, name);
  box->statusText = ThisComputerText(id);
  box->nameText = name;
  box->nameEnabled = true;
}

void DeleteWorkGroupId(Context& ctx, WorkGroupBox* box) {
  const int id = box->selectedId;
  if (!ValidId(id) || ctx.workGroup.computerStatus[id] == kSlotNotInGroup) return;
  if (!Ask(ctx, "Are you sure you want to remove computer number " + std::to_string(id) +
                    " from the work group?"))
    return;
  ctx.workGroup.computerStatus[id] = kSlotNotInGroup;
  SetSlotName(ctx, id, "");
  box->nameText = kUnassigned;
  box->nameEnabled = false;
  // Deleting this computer's own slot also clears its ID and its name in the settings.
  if (id == ctx.settings.computerId) {
    box->statusText = "This is computer is unassigned";
    ctx.settings.computerId = 0;
    SetComputerName(ctx, "");
  }
}

void SaveWorkGroupChanges(Context& ctx) {
  // The settings are saved first, then the names, then the forced sync, which is given both.
  SaveSettings(*ctx.files, ctx.ui, ctx.programFolder, ctx.settings);
  SaveWorkGroupNames(*ctx.files, ctx.ui, ctx.programFolder, ctx.workGroup);
  SyncWorkGroupNames(*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder, ctx.workGroup,
                     true);
}

}  // namespace px
