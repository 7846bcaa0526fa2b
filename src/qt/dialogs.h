// The desktop's own dialogs: the four-button confirmation (dialog 111) and the Action Items tip
// (dialog 155). Their ids, texts and answers are those of the engine; the layout is Qt's.
#pragma once
#include <string>

#include "platform/desktop.h"

class QWidget;

namespace px {

// "&Yes" 1002, "&No" 1003, "Yes to &All" 1004, "N&o to All" 1005 in the group boxes "For this
// file only:" and "For this folder:"; the close box and Escape answer No.
Answer RunFourButtonDialog(QWidget* owner, const std::string& title, const std::string& text);

// "File Selection Window": the explanation (control 1121), the check box "Don't show this again"
// (1120) starting at `dontShow`, and OK. Returns the box's state when the dialog closed.
bool RunTipDialog(QWidget* owner, const std::string& text, bool dontShow);

}  // namespace px
