/*
 * Reads the workgroup action, runs the matching work group steps on `ctx`, then prints the member
 * slots from `ctx.workGroup`. With no action it only syncs the names. "size" opens the
 * configuration and closes it with the chosen size. "join", "assign", "delete" and "name" open the
 * box, act on it, and then save the changes. Every path that does not fail ends in
 * `PrintWorkGroup`.
 */
#include <cstdio>
#include <string>

#include "app/context.h"
#include "app/work_group_dialogs.h"
#include "cli/commands.h"
#include "core/run_outcome.h"
#include "core/text.h"
#include "disks/work_group_names.h"
#include "platform/desktop.h"

namespace px {

namespace {

constexpr char kUsage[] =
    "usage: paxtrel workgroup [size K | join | assign ID | delete ID | name TEXT]\n";

// One line per member slot: ID, open or assigned, the name, and which slot is this computer.
void PrintWorkGroup(const Context& ctx) {
  // Slots run from 1 to `kMaxComputers`. A status at or below `kSlotNotInGroup` is skipped; at or
  // above `kSlotAssigned` it prints "assigned", and between the two it prints "open".
  for (int id = 1; id <= kMaxComputers; ++id) {
    const int32_t status = ctx.workGroup.computerStatus[id];
    if (status <= kSlotNotInGroup) continue;
    const std::string name = DisplayText(
        TrimRight(std::string_view(ctx.workGroup.computerNames[id].data(), kComputerNameLength)));
    // A one-digit ID gets a leading blank so the columns line up (" 7 open NAME"). The final
    // `TrimRight` drops the trailing blanks that an empty name leaves.
    const std::string line = (id < 10 ? " " : "") + std::to_string(id) +
                             (status >= kSlotAssigned ? " assigned " : " open ") + name +
                             (id == ctx.settings.computerId ? "  (this computer)" : "");
    std::printf("%s\n", std::string(TrimRight(line)).c_str());
  }
  if (ctx.settings.computerId == 0) std::printf("This computer is unassigned.\n");
}

// A number from 1 to 32, or 0.
int IdOf(const std::string& text) {
  // Takes one or two decimal digits only: "07" gives 7, while "0", "abc", "123" or a value above
  // `kMaxComputers` give 0, which the callers refuse.
  if (text.empty() || text.size() > 2) return 0;
  int n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n <= kMaxComputers ? n : 0;
}

}  // namespace

int RunWorkGroupCommand(Context& ctx, const Args& args) {
  const std::string action = args.empty() ? "" : args[0];
  if (action.empty()) {
    // An empty first word also arrives here, and it is refused with the usage text.
    if (args.size() != 0) return std::fputs(kUsage, stderr), kExitUsage;
    SyncWorkGroupNames(*ctx.files, ctx.ui, ctx.locks, ctx.settings, ctx.programFolder,
                       ctx.workGroup, false);
  } else if (action == "size") {
    // `IdOf` only checks K; `ChosenWorkGroupSize` is then given the original text.
    const int count = args.size() == 2 ? IdOf(args[1]) : 0;
    if (count == 0) return std::fputs(kUsage, stderr), kExitUsage;
    OpenWorkGroupConfiguration(ctx);
    CloseWorkGroupConfiguration(ctx, ChosenWorkGroupSize(args[1], kMaxComputers));
  } else if (action == "join" || action == "assign" || action == "delete" || action == "name") {
    const bool takesId = action == "assign" || action == "delete";
    const bool takesText = action == "name";
    // "join" takes no further word; "assign", "delete" and "name" take exactly one, and for
    // "assign" and "delete" it must be a valid ID.
    if (args.size() != (takesId || takesText ? 2u : 1u) || (takesId && IdOf(args[1]) == 0)) {
      return std::fputs(kUsage, stderr), kExitUsage;
    }
    WorkGroupBox box;
    OpenWorkGroupBox(ctx, &box);
    if (takesId) {
      SelectWorkGroupId(ctx, &box, args[1]);
      if (action == "assign") {
        AssignWorkGroupId(ctx, &box);
      } else {
        DeleteWorkGroupId(ctx, &box);
      }
    } else if (takesText) {
      // Renaming needs this computer's own ID, so without one the command stops with NothingDone
      // before anything is saved.
      if (ctx.settings.computerId == 0) {
        std::fputs(
            "paxtrel: this computer has no ID in the Work Group; \"paxtrel workgroup "
            "assign ID\" gives it one\n",
            stderr);
        return kExitNothingDone;
      }
      ChangeWorkGroupName(ctx, &box, args[1]);
    }
    SaveWorkGroupChanges(ctx);
  } else {
    return std::fputs(kUsage, stderr), kExitUsage;
  }
  PrintWorkGroup(ctx);
  return kExitDone;
}

}  // namespace px
