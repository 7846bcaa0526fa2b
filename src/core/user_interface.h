// The small piece of the context that talking to the user needs: the desktop that shows boxes
// and the status line, and the status line's current state. Message boxes, file-error recovery
// and the status line take this, not the whole context, so they stand on the platform alone.
#pragma once
#include "platform/desktop.h"

namespace px {

// The name in the title of every box.
constexpr char kProgramName[] = "Paxtrel";

struct UserInterface {
  Desktop* desktop = nullptr;  // given by the program (or the test)
  StatusLine status;
};

}  // namespace px
