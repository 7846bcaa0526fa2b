/*
 * Runs the Work Group size dialog for the first-run wizard and for the Setup command. Each caller
 * opens the configuration, lets RunSizeDialog track the picked size in a local count, then hands
 * that count to CloseWorkGroupConfiguration.
 */
#include "app/configure_work_group_dialog.h"

#include <string>
#include <vector>

#include "app/context.h"
#include "app/dialog_layer.h"
#include "app/work_group_dialogs.h"
#include "resources/dialogs.h"

namespace px {

namespace {

// Runs the dialog opened at `count`; returns how it ended (kIdOk or kIdCancel) and sets *count
// to the size shown then.
int RunSizeDialog(DialogLayer& layer, int* count) {
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    std::vector<std::string> rows;
    for (int n = 1; n <= kMaxComputers; ++n) rows.push_back(std::to_string(n));
    d.SetRows(kWorkGroupSizeList, rows);
    // Row 0 holds "1", so size K is row K-1; a count of 32 selects row 31.
    d.Select(kWorkGroupSizeList, *count - 1);
    d.SetText(kWorkGroupSizeText, kWorkGroupConfigurationText);
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent) {
    if (id == kWorkGroupSizeList) {
      *count = ChosenWorkGroupSize(d.Text(kWorkGroupSizeList), *count);
    } else if (id == kIdOk || id == kIdCancel) {
      d.End(id);
    }
  };
  return layer.RunDialog(kWorkGroupDialog, procedure);
}

}  // namespace

void ConfigureWorkGroup(Context& ctx, DialogLayer& layer) {
  OpenWorkGroupConfiguration(ctx);
  int count = kMaxComputers;
  RunSizeDialog(layer, &count);
  CloseWorkGroupConfiguration(ctx, count);
}

void ChangeWorkGroupSize(Context& ctx, DialogLayer& layer) {
  OpenWorkGroupConfiguration(ctx);
  int count = 0;
  // The size is the highest slot id still in the group; with slots 1 to 5 in it, count is 5. Slots
  // are numbered from 1.
  for (int id = 1; id <= kMaxComputers; ++id) {
    if (ctx.workGroup.computerStatus[id] != kSlotNotInGroup) count = id;
  }
  if (count == 0) count = kMaxComputers;
  if (RunSizeDialog(layer, &count) == kIdOk) CloseWorkGroupConfiguration(ctx, count);
}

}  // namespace px
