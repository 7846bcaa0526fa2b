// The desktop's own dialogs: the four-button confirmation (dialog 111) and the Action Items tip
// (dialog 155). Their ids, texts and answers are those of the engine; the layout is Qt's.
#pragma once
#include <string>

#include "platform/desktop.h"

class QDialog;
class QWidget;

namespace px {

// One look for the buttons of every box and dialog of the three programs: without the icons
// that some styles put on the buttons of message boxes only.
void UseOneButtonLook();

// A dialog with an owner blocks that owner's window only, not the whole program, so that the
// help window stays usable beside it; one without an owner blocks the program.
void SetModalToItsWindow(QDialog& dialog);

// "&Yes" 1002, "&No" 1003, "Yes to &All" 1004, "N&o to All" 1005 in the group boxes "For this
// file only:" and "For this folder:"; No is the default button (the question asks before
// deleting), and the close box and Escape answer No.
Answer RunFourButtonDialog(QWidget* owner, const std::string& title, const std::string& text);

// "File Selection Window": the explanation (control 1121), the check box "Don't show this again"
// (1120) starting at `dontShow`, and OK. Returns the box's state when the dialog closed.
bool RunTipDialog(QWidget* owner, const std::string& text, bool dontShow);

}  // namespace px
