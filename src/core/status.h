// The status line and the message pump of long work.
#pragma once
#include <cstdint>
#include <string_view>

namespace px {

struct UserInterface;

// Mode 'm' shows `text` (cut at 128 bytes); 'x' the arrow prompt; 'r' an empty line. Other
// modes leave the text as it was. Repaints at once.
void SetStatus(UserInterface& ui, char mode, std::string_view text);
// Shows n right-aligned in the 8-character counter field ("********" when it does not fit);
// repaints at once. The desktop draws the count once, over the right end of the line, and the
// count is then no longer waiting (ui.status.counterText is blank again); the next full paint of
// the line covers it.
void SetStatusCounter(UserInterface& ui, int32_t n);
// Lets waiting window messages through without waiting for any (menu commands are dropped).
void PumpMessages(UserInterface& ui);
// Lets waiting messages through, then tells whether the user asked the running work to stop.
bool StopRequested(UserInterface& ui);

}  // namespace px
