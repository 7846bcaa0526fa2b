/*
 * Builds Qt dialogs from engine dialog templates and runs them under a DialogProcedure. Build
 * makes one widget for each control template, places it by dialog units and records each control
 * that has an id in a map. QtDialog wraps the dialog and that map to give the engine its Dialog
 * interface. RunDialog connects each mapped control's user signal to the procedure's action and
 * calls init. It then runs the dialog modally until the procedure calls End. A ProgramExit raised
 * inside the procedure is held until the dialog has been deleted and is then thrown again.
 */
#include "qt/dialog_builder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <optional>

#include "core/messages.h"
#include "platform/desktop.h"
#include "qt/dialogs.h"

namespace px {
namespace {

// Engine text passes through DisplayText before Qt reads it as UTF-8. Text coming back goes out as
// UTF-8.
QString ToQt(std::string_view bytes) { return QString::fromStdString(DisplayText(bytes)); }
std::string FromQt(const QString& text) { return text.toStdString(); }

// The close box and Escape reach QDialog::reject: they become a click on Cancel, and the dialog
// ends only when its procedure says so.
class EngineDialog : public QDialog {
 public:
  using QDialog::QDialog;
  // Set by RunDialog, so that the close box and Escape reach the procedure as a Cancel click.
  std::function<void()> onReject;
  void reject() override {
    if (onReject) {
      onReject();
    } else {
      QDialog::reject();
    }
  }
};

// Template texts are taken as UTF-8 directly, without DisplayText. A kind not handled here yields
// nullptr.
QWidget* MakeControl(const ControlTemplate& c, QWidget* parent) {
  const QString text = QString::fromUtf8(c.text);
  switch (c.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefaultPushButton: {
      auto* button = new QPushButton(text, parent);
      button->setDefault(c.kind == ControlKind::kDefaultPushButton);
      return button;
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(text, parent);
    case ControlKind::kRadioButton: {
      // The procedures decide which choice is on, as radio buttons of a group do.
      auto* radio = new QRadioButton(text, parent);
      radio->setAutoExclusive(false);
      return radio;
    }
    case ControlKind::kGroupBox:
      return new QGroupBox(text, parent);
    case ControlKind::kText: {
      auto* label = new QLabel(text, parent);
      // Plain text, so a label never renders markup found in its text.
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::kEdit:
      return new QLineEdit(text, parent);
    case ControlKind::kListBox: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      return list;
    }
    case ControlKind::kDropDownList:
    case ControlKind::kDropDownCombo: {
      auto* combo = new QComboBox(parent);
      combo->setEditable(c.kind == ControlKind::kDropDownCombo);
      // Text typed into an editable combo is never added as a new row.
      combo->setInsertPolicy(QComboBox::NoInsert);
      combo->setMaxVisibleItems(12);
      return combo;
    }
  }
  return nullptr;
}

// One running dialog as the engine sees it.
class QtDialog : public Dialog {
 public:
  QtDialog(EngineDialog* dialog, std::map<int, QWidget*> controls)
      : dialog_(dialog), controls_(std::move(controls)) {}

  // RunDialog reads these once exec returns, to decide the dialog's result.
  bool ended() const { return ended_; }
  int code() const { return code_; }

  void SetChecked(int id, bool checked) override {
    if (auto* b = As<QAbstractButton>(id)) b->setChecked(checked);
  }
  bool IsChecked(int id) override {
    auto* b = As<QAbstractButton>(id);
    return b != nullptr && b->isChecked();
  }
  void Enable(int id, bool enabled) override {
    if (QWidget* w = Find(id)) w->setEnabled(enabled);
  }
  void SetText(int id, std::string_view text) override {
    QWidget* w = Find(id);
    // Signals are held off while the text is set, so the procedure is not told of changes it makes
    // itself. A combo's text is set only when it is editable.
    const QSignalBlocker block(w);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(ToQt(text));
    if (auto* l = qobject_cast<QLabel*>(w)) l->setText(ToQt(text));
    if (auto* e = qobject_cast<QLineEdit*>(w)) e->setText(ToQt(text));
    if (auto* c = qobject_cast<QComboBox*>(w); c != nullptr && c->isEditable()) {
      const QSignalBlocker blockEdit(c->lineEdit());
      c->setEditText(ToQt(text));
    }
  }
  // A combo gives its current text: the typed text when it is editable, else the chosen row. A
  // widget of any other kind gives "".
  std::string Text(int id) override {
    QWidget* w = Find(id);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return FromQt(b->text());
    if (auto* l = qobject_cast<QLabel*>(w)) return FromQt(l->text());
    if (auto* e = qobject_cast<QLineEdit*>(w)) return FromQt(e->text());
    if (auto* c = qobject_cast<QComboBox*>(w)) return FromQt(c->currentText());
    return {};
  }
  // A list is left with no current row. A combo is left with no chosen row but keeps its typed
  // text: an editable combo showing "abc" still shows "abc" after the rows are replaced.
  void SetRows(int id, const std::vector<std::string>& rows) override {
    QStringList texts;
    for (const std::string& row : rows) texts << ToQt(row);
    if (auto* l = As<QListWidget>(id)) {
      const QSignalBlocker block(l);
      l->clear();
      l->addItems(texts);
      l->setCurrentRow(-1);
    }
    if (auto* c = As<QComboBox>(id)) {
      const QSignalBlocker block(c);
      const QString edit = c->currentText();
      c->clear();
      c->addItems(texts);
      c->setCurrentIndex(-1);
      if (c->isEditable()) c->setEditText(edit);
    }
  }
  // A list reports its selected row rather than its current row, so a row that is current but not
  // selected counts as none (-1).
  int Selection(int id) override {
    if (auto* l = As<QListWidget>(id)) {
      const QList<QListWidgetItem*> selected = l->selectedItems();
      return selected.isEmpty() ? -1 : l->row(selected.first());
    }
    if (auto* c = As<QComboBox>(id)) return c->currentIndex();
    return -1;
  }
  // Row -1 clears the selection. Signals are blocked, so choosing a row here does not report
  // kSelectionChanged.
  void Select(int id, int row) override {
    if (auto* l = As<QListWidget>(id)) {
      const QSignalBlocker block(l);
      l->clearSelection();
      l->setCurrentRow(row);
      if (row >= 0) l->item(row)->setSelected(true);
    }
    if (auto* c = As<QComboBox>(id)) {
      const QSignalBlocker block(c);
      c->setCurrentIndex(row);
    }
  }
  void SetScrollWidth(int, int) override {
    // A Qt list view sizes its horizontal scroll range from its rows by itself.
  }
  int TextWidth(std::string_view text) override {
    return QFontMetrics(dialog_->font()).horizontalAdvance(ToQt(text));
  }
  // Once ended, further control events are ignored by RunDialog's handler. done(code) makes exec
  // return.
  void End(int code) override {
    ended_ = true;
    code_ = code;
    dialog_->done(code);
  }

 private:
  // An id that is not in the template aborts the program through qFatal. Controls with
  // kNoControlId are never in the map.
  QWidget* Find(int id) {
    auto it = controls_.find(id);
    if (it == controls_.end()) qFatal("dialog control %d is not in its template", id);
    return it->second;
  }
  template <typename W>
  W* As(int id) {
    return qobject_cast<W*>(Find(id));
  }

  EngineDialog* dialog_;
  std::map<int, QWidget*> controls_;
  bool ended_ = false;
  int code_ = kIdCancel;
};

// Only user-driven signals are connected: clicked, textEdited and activated. Group boxes and
// labels get no handler. Buttons are tested first, so check boxes and radio buttons report
// kClicked.
void Connect(QWidget* w, int id, const std::function<void(int, ControlEvent)>& act) {
  if (auto* b = qobject_cast<QAbstractButton*>(w)) {
    QObject::connect(b, &QAbstractButton::clicked, [=] { act(id, ControlEvent::kClicked); });
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    QObject::connect(e, &QLineEdit::textEdited, [=] { act(id, ControlEvent::kTextChanged); });
  } else if (auto* l = qobject_cast<QListWidget*>(w)) {
    QObject::connect(l, &QListWidget::itemSelectionChanged,
                     [=] { act(id, ControlEvent::kSelectionChanged); });
  } else if (auto* c = qobject_cast<QComboBox*>(w)) {
    QObject::connect(c, &QComboBox::activated, [=] { act(id, ControlEvent::kSelectionChanged); });
    if (c->isEditable()) {
      QObject::connect(c->lineEdit(), &QLineEdit::textEdited,
                       [=] { act(id, ControlEvent::kTextChanged); });
    }
  }
}

EngineDialog* Build(const DialogTemplate& t, QWidget* parent, std::map<int, QWidget*>* controls) {
  auto* dialog = new EngineDialog(parent);
  dialog->setWindowTitle(QString::fromUtf8(t.caption));
  dialog->setModal(true);
  dialog->setProperty("templateId", t.id);
  const QFont font = dialog->font();
  for (const ControlTemplate& c : t.controls) {
    QWidget* w = MakeControl(c, dialog);
    // Positions come from the dialog's font, so the layout scales with it.
    w->setGeometry(DialogUnitsToPixels(font, c.x, c.y, c.width, c.height));
    w->setEnabled(!c.disabled);
    // A group box is placed beneath its siblings, so the controls drawn inside it stay on top.
    if (c.kind == ControlKind::kGroupBox) w->lower();
    if (c.id != kNoControlId) {
      w->setObjectName(ControlObjectName(c.id));
      (*controls)[c.id] = w;
    }
  }
  const QRect size = DialogUnitsToPixels(font, 0, 0, t.width, t.height);
  dialog->setFixedSize(size.width(), size.height());
  return dialog;
}

}  // namespace

QString ControlObjectName(int id) { return QStringLiteral("control%1").arg(id); }

// Horizontal units are a quarter of the average letter width, and vertical units an eighth of the
// line height, each rounded to the nearest pixel.
QRect DialogUnitsToPixels(const QFont& font, int x, int y, int width, int height) {
  const QFontMetrics metrics(font);
  // The average width of the Latin letters, as dialog units are reckoned.
  const int baseX =
      (metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") + 26) / 52;
  const int baseY = metrics.height();
  const auto horizontal = [&](int units) { return (units * baseX + 2) / 4; };
  const auto vertical = [&](int units) { return (units * baseY + 4) / 8; };
  // Width and height are differences of rounded edges, so adjacent controls meet without gaps.
  // With baseX 7, x 10 and width 50: left (70+2)/4 = 18, right (420+2)/4 = 105, so the width is
  // 87.
  return QRect(horizontal(x), vertical(y), horizontal(x + width) - horizontal(x),
               vertical(y + height) - vertical(y));
}

QDialog* BuildDialog(const DialogTemplate& dialogTemplate, QWidget* parent,
                     std::map<int, QWidget*>* controls) {
  return Build(dialogTemplate, parent, controls);
}

QtDialogLayer::QtDialogLayer(QWidget* owner, std::function<void(int topic)> showHelp)
    : owner_(owner), showHelp_(std::move(showHelp)) {}

int QtDialogLayer::RunDialog(int templateId, const DialogProcedure& procedure) {
  const DialogTemplate* t = FindDialogTemplate(templateId);
  // An unknown template id aborts the program.
  if (t == nullptr) qFatal("no dialog template %d", templateId);
  // A dialog opened from another dialog is parented to the one on top.
  QWidget* parent = QApplication::activeModalWidget();
  if (parent == nullptr) parent = owner_;
  std::map<int, QWidget*> controls;
  EngineDialog* dialog = Build(*t, parent, &controls);
  QtDialog running(dialog, controls);
  // A procedure may end the program from a box it shows (ProgramExit). The exception must not
  // unwind through Qt's event loop: the dialog closes and it is thrown again once exec returns.
  std::optional<ProgramExit> exit;
  const auto act = [&](int id, ControlEvent event) {
    // Events after End, or for a procedure without an action, are dropped.
    if (running.ended() || !procedure.action) return;
    try {
      procedure.action(running, id, event);
    } catch (const ProgramExit& e) {
      exit = e;
      // Ends the dialog with Cancel, so exec returns and the exit can be thrown outside Qt's event
      // loop.
      if (!running.ended()) running.End(kIdCancel);
    }
  };
  for (const auto& [id, widget] : controls) Connect(widget, id, act);
  dialog->onReject = [&] { act(kIdCancel, ControlEvent::kClicked); };
  try {
    // init may end the dialog or exit. In either case the dialog is never shown.
    if (procedure.init) procedure.init(running);
  } catch (const ProgramExit& e) {
    exit = e;
  }
  if (!running.ended() && !exit) {
    if (onShown) onShown(*dialog);
    SetModalToItsWindow(*dialog);
    dialog->exec();
  }
  // A dialog that closed without End counts as cancelled.
  const int code = running.ended() ? running.code() : kIdCancel;
  // Deleting the dialog deletes its controls too, so running must not be used after this.
  delete dialog;
  if (exit) throw *exit;
  return code;
}

void QtDialogLayer::ShowHelp(int topic) {
  // Without a callback, help requests do nothing.
  if (showHelp_) showHelp_(topic);
}

}  // namespace px
