#include "app/configure_work_group_dialog.h"

#include <string>
#include <vector>

#include "app/dialog_layer.h"
#include "app/work_group_dialogs.h"
#include "core/context.h"
#include "resources/dialogs.h"

namespace px {

void ConfigureWorkGroup(Context& ctx, DialogLayer& layer) {
  OpenWorkGroupConfiguration(ctx);
  int count = kMaxComputers;
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    std::vector<std::string> rows;
    for (int n = 1; n <= kMaxComputers; ++n) rows.push_back(WorkGroupSizeEntry(n));
    d.SetRows(kWorkGroupSizeList, rows);
    d.Select(kWorkGroupSizeList, kMaxComputers - 1);
    d.SetText(kWorkGroupSizeText, kWorkGroupConfigurationText);
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent) {
    if (id == kWorkGroupSizeList) {
      count = ChosenWorkGroupSize(d.Text(kWorkGroupSizeList), count);
    } else if (id == kIdOk || id == kIdCancel) {
      d.End(id);
    }
  };
  layer.RunDialog(kWorkGroupDialog, procedure);
  CloseWorkGroupConfiguration(ctx, count);
}

}  // namespace px
