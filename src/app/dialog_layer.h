// The dialog layer: what the engine's dialog procedures need from a desktop to run a dialog.
// It builds a modal dialog from a template number (resources/dialogs.h), lets the procedure set
// and read the state, text and list rows of its controls by id, calls the procedure back when
// the user acts on a control, and ends the dialog with a code. The Qt desktop implements it with
// real widgets (src/qt); tests use a scripted implementation that acts as the user.
//
// Callbacks come only from the user: setting a control from the procedure never calls back, so
// a procedure never sees its own changes as the user's.
//
// Texts are bytes as the engine makes them; a desktop shows them through DisplayText (valid
// UTF-8 stays, other bytes are Windows-1252) and gives back what the user typed as UTF-8.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace px {

enum class ControlEvent {
  kClicked,           // a push button, check box or radio button (its state has changed)
  kTextChanged,       // the text of an edit box or of a combo box's edit field
  kSelectionChanged,  // the row picked in a list or drop-down list (also in a combo box,
                      // whose edit field then shows the row's text)
};

// One dialog while it runs. Every id must be a control of the dialog's template.
class Dialog {
 public:
  virtual ~Dialog() = default;
  // Check boxes and radio buttons.
  virtual void SetChecked(int id, bool checked) = 0;
  virtual bool IsChecked(int id) = 0;
  virtual void Enable(int id, bool enabled) = 0;
  // The caption of a button, the text of a static text, an edit box or a combo box's field.
  virtual void SetText(int id, std::string_view text) = 0;
  virtual std::string Text(int id) = 0;
  // The rows of a list box, drop-down list or combo box; the selection is cleared.
  virtual void SetRows(int id, const std::vector<std::string>& rows) = 0;
  // The selected row, 0-based, or -1 when none is.
  virtual int Selection(int id) = 0;
  virtual void Select(int id, int row) = 0;  // -1 clears the selection
  // List boxes: the width in pixels that the horizontal scroll bar covers, and the width in
  // pixels of a text in the dialog's font.
  virtual void SetScrollWidth(int id, int pixels) = 0;
  virtual int TextWidth(std::string_view text) = 0;
  // Ends the dialog: RunDialog returns `code` once the running callback has returned.
  virtual void End(int code) = 0;
};

struct DialogProcedure {
  // The controls exist, the dialog is not shown yet: set them up.
  std::function<void(Dialog&)> init;
  // The user acted on control `id`. Closing the dialog with its close box or Escape arrives as a
  // click on kIdCancel (2). A dialog ends only through Dialog::End.
  std::function<void(Dialog&, int id, ControlEvent event)> action;
};

class DialogLayer {
 public:
  virtual ~DialogLayer() = default;
  // Builds dialog `templateId`, runs `procedure` on it modally (over the dialog running now, or
  // over the main window) and returns the code it ended with.
  virtual int RunDialog(int templateId, const DialogProcedure& procedure) = 0;
  // Opens the help at `topic` beside the program; returns at once, the dialog stays open.
  virtual void ShowHelp(int topic) = 0;
};

}  // namespace px
