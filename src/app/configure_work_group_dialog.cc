#include "app/configure_work_group_dialog.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "app/dialog_layer.h"
#include "core/context.h"
#include "core/text.h"
#include "disks/work_group_names.h"
#include "resources/dialogs.h"

namespace px {
namespace {

constexpr char kSizeText[] =
    "Use the drop-down list below to select the actual number of computers you will "
    "synchronizing on a regular basis. You can always add or remove computers from your Work "
    "Group using the Preferences dialog (Setup > Preferences).";

// TODO(dialogs): the Work Group engine of the Send work replaces this once it lands.
void SetWorkGroupSize(Context& ctx, int count) {
  WorkGroupTable& table = ctx.workGroup;
  for (int id = 1; id <= kMaxComputers; ++id) {
    if (id <= count && table.computerStatus[id] != kSlotNotInGroup) continue;
    table.computerStatus[id] = id <= count ? kSlotOpen : kSlotNotInGroup;
    table.computerNames[id].fill(' ');
  }
  SaveWorkGroupNames(ctx);
  SyncWorkGroupNames(ctx, true);
}

}  // namespace

void ConfigureWorkGroup(Context& ctx, DialogLayer& layer) {
  SyncWorkGroupNames(ctx, false);
  int count = kMaxComputers;
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    std::vector<std::string> rows;
    for (int n = 1; n <= kMaxComputers; ++n) rows.push_back(RightAligned(n, 2));
    d.SetRows(kWorkGroupSizeList, rows);
    d.Select(kWorkGroupSizeList, kMaxComputers - 1);
    d.SetText(kWorkGroupSizeText, kSizeText);
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent) {
    if (id == kWorkGroupSizeList) {
      const int n = std::atoi(d.Text(kWorkGroupSizeList).c_str());
      if (n >= 1 && n <= kMaxComputers) count = n;
    } else if (id == kIdOk || id == kIdCancel) {
      d.End(id);
    }
  };
  layer.RunDialog(kWorkGroupDialog, procedure);
  SetWorkGroupSize(ctx, count);
}

}  // namespace px
