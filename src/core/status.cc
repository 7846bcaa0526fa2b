#include "core/status.h"

#include <algorithm>

#include "core/text.h"
#include "core/user_interface.h"

namespace px {

namespace {

constexpr size_t kStatusTextSize = 128;
constexpr int kCounterWidth = 8;

void RepaintNow(UserInterface& ui) {
  if (ui.desktop != nullptr) ui.desktop->RepaintStatus(ui.status);
  // The paint draws a waiting count once; the next full paint of the line covers it.
  ui.status.counterText.assign(kCounterWidth, ' ');
}

}  // namespace

void SetStatus(UserInterface& ui, char mode, std::string_view text) {
  ui.status.mode = mode;
  if (mode == 'm') ui.status.text.assign(text.substr(0, std::min(text.size(), kStatusTextSize)));
  RepaintNow(ui);
}

void SetStatusCounter(UserInterface& ui, int32_t n) {
  ui.status.counterText = RightAligned(n, kCounterWidth);
  RepaintNow(ui);
}

void PumpMessages(UserInterface& ui) {
  if (ui.desktop != nullptr) ui.desktop->PumpMessages();
}

bool StopRequested(UserInterface& ui) {
  if (ui.desktop == nullptr) return false;
  ui.desktop->PumpMessages();
  return ui.desktop->StopRequested();
}

}  // namespace px
