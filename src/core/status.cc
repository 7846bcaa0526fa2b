#include "core/status.h"

#include <algorithm>

#include "core/context.h"
#include "core/text.h"

namespace px {

namespace {

constexpr size_t kStatusTextSize = 128;
constexpr int kCounterWidth = 8;

void RepaintNow(Context& ctx) {
  if (ctx.desktop != nullptr) ctx.desktop->RepaintStatus(ctx.status);
  // The paint draws a waiting count once; the next full paint of the line covers it.
  ctx.status.counterText.assign(kCounterWidth, ' ');
}

}  // namespace

void SetStatus(Context& ctx, char mode, std::string_view text) {
  ctx.status.mode = mode;
  if (mode == 'm') ctx.status.text.assign(text.substr(0, std::min(text.size(), kStatusTextSize)));
  RepaintNow(ctx);
}

void SetStatusCounter(Context& ctx, int32_t n) {
  ctx.status.counterText = RightAligned(n, kCounterWidth);
  RepaintNow(ctx);
}

void PumpMessages(Context& ctx) {
  if (ctx.desktop != nullptr) ctx.desktop->PumpMessages();
}

}  // namespace px
