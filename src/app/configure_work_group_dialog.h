// The Work Group Configuration dialog (a step of the setup wizard): how many computers the Work
// Group has. When it closes (by whatever means), slots 1 to K that were not in the group open,
// the slots above K leave it, and the table is saved and carried to Transfer Disk # 1.
#pragma once

namespace px {

struct Context;
class DialogLayer;

void ConfigureWorkGroup(Context& ctx, DialogLayer& layer);

}  // namespace px
