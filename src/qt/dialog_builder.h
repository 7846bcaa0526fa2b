// The dialog layer on Qt Widgets: each dialog is a real modal QDialog built from its template
// (resources/dialogs.h), with the template's controls at their places, converted from dialog
// units with the dialog's font, in the template's tab order. Signals that only the user causes
// (clicked, textEdited, activated) reach the procedure; setting a control from the engine does
// not. Escape and the close box arrive as a click on Cancel (id 2).
#pragma once
#include <functional>
#include <map>

#include "app/dialog_layer.h"
#include "resources/dialogs.h"

class QDialog;
class QFont;
class QRect;
class QString;
class QWidget;

namespace px {

class QtDialogLayer : public DialogLayer {
 public:
  // `owner`: the window the dialogs open over when no dialog runs (may be null). `showHelp`
  // opens the help at a topic (may be empty: help is then not offered).
  QtDialogLayer(QWidget* owner, std::function<void(int topic)> showHelp);

  int RunDialog(int templateId, const DialogProcedure& procedure) override;
  void ShowHelp(int topic) override;

  // Called with each dialog once it is built and set up, just before it runs (tests and
  // screenshots act on it through this).
  std::function<void(QDialog&)> onShown;

 private:
  QWidget* owner_;
  std::function<void(int)> showHelp_;
};

// Dialog units of `font` in pixels: a horizontal unit is a quarter of the average character
// width, a vertical unit an eighth of the character height.
QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height);

// The object name of the widget of control `id` ("control1091"), for finding it.
QString ControlObjectName(int id);

// Builds the dialog of `dialogTemplate` with its controls (for the template test and the
// screenshots); `controls` receives the widget of every control that has an id.
QDialog* BuildDialog(const DialogTemplate& dialogTemplate, QWidget* parent,
                     std::map<int, QWidget*>* controls);

}  // namespace px
