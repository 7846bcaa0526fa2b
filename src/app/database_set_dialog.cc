#include "app/database_set_dialog.h"

#include "app/dialog_layer.h"
#include "core/context.h"
#include "resources/dialogs.h"
#include "scan/database_sets.h"

namespace px {

void SelectDatabaseSet(Context& ctx, DialogLayer& layer) {
  const DatabaseSetChoices choices = ReadDatabaseSetChoices(ctx);
  const auto showCurrent = [&](Dialog& d) {
    for (int n = 1; n <= 3; ++n)
      d.SetChecked(kDatabaseSetChoices[n - 1], n == ctx.currentDatabaseSet);
  };
  DialogProcedure procedure;
  procedure.init = [&](Dialog& d) {
    showCurrent(d);
    for (int n = 1; n <= 3; ++n) {
      d.SetText(kDatabaseSetChoices[n - 1], choices.labels[n - 1]);
      d.Enable(kDatabaseSetChoices[n - 1], choices.enabled[n - 1]);
    }
  };
  procedure.action = [&](Dialog& d, int id, ControlEvent) {
    for (int n = 1; n <= 3; ++n) {
      if (id == kDatabaseSetChoices[n - 1]) {
        ChooseDatabaseSet(ctx, choices, n);
        showCurrent(d);
      }
    }
    if (id == kDatabaseSetHelp) layer.ShowHelp(kDatabaseSetHelpTopic);
    if (id == kIdOk || id == kIdCancel) d.End(id);
  };
  layer.RunDialog(kDatabaseSetDialog, procedure);
}

}  // namespace px
