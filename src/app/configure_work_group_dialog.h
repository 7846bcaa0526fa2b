// The Work Group Configuration dialog: how many computers the Work Group has. Applying a size K
// opens slots 1 to K that were not in the group, takes the slots above K out of it, saves the
// table and carries it to Transfer Disk # 1.
//
// The list holds the sizes as plain numbers ("1" to "32"), so that typing a number selects that
// size (typing "2" must not find "20" first).
#pragma once

namespace px {

struct Context;
class DialogLayer;

// The step of the first-run wizard: opens at 32, and the size shown is applied however the
// dialog closes (the wizard goes on either way).
void ConfigureWorkGroup(Context& ctx, DialogLayer& layer);

// Setup > Work Group Configuration: opens at the Work Group's current size (32 when it has none
// yet); OK applies the chosen size, Cancel, Escape or the close box change nothing.
void ChangeWorkGroupSize(Context& ctx, DialogLayer& layer);

}  // namespace px
