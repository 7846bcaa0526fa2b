// The Select Database Set dialog (the Database command): which of the three database sets the
// next Send compares with. Each choice is labelled with the time of the scan that made the set;
// a set that does not exist yet cannot be chosen. A click takes effect at once
// (ctx.currentDatabaseSet); there is no Cancel.
#pragma once

namespace px {

struct Context;
class DialogLayer;

constexpr int kDatabaseSetHelpTopic = 105;

void SelectDatabaseSet(Context& ctx, DialogLayer& layer);

}  // namespace px
