// The Preferences dialog: the size of the main window's text, this computer's place in the Work
// Group (its ID and name, and the other members' names), and the start-up and shut-down
// reminders, and whether hidden files (names beginning with ".") are sent. Every change is made at
// once in ctx.settings and in the Work Group table; OK saves both (and carries the table to
// Transfer Disk # 1), Cancel (or the close box) reloads both.
#pragma once

namespace px {

struct Context;
class DialogLayer;

constexpr int kPreferencesHelpTopic = 102;

void ShowPreferences(Context& ctx, DialogLayer& layer);

}  // namespace px
