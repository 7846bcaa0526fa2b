/*
 * Builds and runs the desktop's own two dialogs in code, and sets the application-wide button
 * style and the modality rule they share. Each runner makes a QDialog on the stack and creates its
 * widgets without parents; the layouts installed on the dialog hand them to it, and it destroys
 * them with itself. CenterOver sizes the dialog and places it over the owner, SetModalToItsWindow
 * picks the modality, and exec blocks until the dialog closes. Only then is the answer read, from
 * a local the buttons wrote or from the check box.
 */
#include "qt/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "qt/pictures.h"
#include "qt/qt_canvas.h"

namespace px {
namespace {

// Places a dialog over its owner the way every dialog of the program opens: centred, kept on
// the screen.
void CenterOver(QDialog& dialog, QWidget* owner) {
  // Sized first, so that the width and height handed on are the layout's; without an owner the
  // dialog keeps that size and the place Qt gives it.
  dialog.adjustSize();
  if (owner == nullptr) return;
  const QRect over = owner->window()->frameGeometry();
  const QRect screen = owner->screen()->geometry();
  // Only the screen's width and height go to CenterDialog, not its origin.
  const Rect at = CenterDialog({0, 0, dialog.width(), dialog.height()},
                               {over.x(), over.y(), over.width(), over.height()}, screen.width(),
                               screen.height());
  dialog.move(at.x, at.y);
}

}  // namespace

namespace {

// Answers 0 to the one hint that puts icons on button-box buttons, and passes every other hint to
// the style it wraps.
class NoButtonIconsStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

// QApplication takes ownership of the style object.
void UseOneButtonLook() { QApplication::setStyle(new NoButtonIconsStyle); }

void SetModalToItsWindow(QDialog& dialog) {
  dialog.setWindowModality(dialog.parentWidget() != nullptr ? Qt::WindowModal
                                                            : Qt::ApplicationModal);
}

Answer RunFourButtonDialog(QWidget* owner, const std::string& title, const std::string& text) {
  QDialog dialog(owner);
  dialog.setObjectName("dialog111");
  dialog.setWindowTitle(ToQString(title));
  auto* icon = new QLabel;
  icon->setPixmap(QuestionIcon().scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  icon->setAlignment(Qt::AlignTop);
  auto* message = new QLabel(ToQString(text));
  message->setObjectName("control1001");
  message->setWordWrap(true);
  message->setMinimumWidth(360);
  auto* top = new QHBoxLayout;
  top->addWidget(icon);
  top->addWidget(message, 1);

  Answer answer = Answer::No;
  // Each button is made without a parent and without auto-default, so Enter goes only to the
  // explicit default, No. A click stores the button's answer and accepts. The lambda holds dialog
  // and answer by reference, which holds only because exec returns before either leaves scope.
  const auto button = [&](const char* caption, const char* id, Answer a) {
    auto* b = new QPushButton(caption);
    b->setObjectName(id);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, &dialog, [&dialog, &answer, a] {
      answer = a;
      dialog.accept();
    });
    return b;
  };
  auto* fileBox = new QGroupBox("For this file only:");
  auto* fileRow = new QHBoxLayout(fileBox);
  QPushButton* no = button("&No", "control1003", Answer::No);
  fileRow->addWidget(button("&Yes", "control1002", Answer::Yes));
  fileRow->addWidget(no);
  auto* folderBox = new QGroupBox("For this folder:");
  auto* folderRow = new QHBoxLayout(folderBox);
  folderRow->addWidget(button("Yes to &All", "control1004", Answer::YesToAll));
  folderRow->addWidget(button("N&o to All", "control1005", Answer::NoToAll));
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(fileBox);
  buttons->addWidget(folderBox);

  auto* layout = new QVBoxLayout(&dialog);
  layout->addLayout(top, 1);
  layout->addLayout(buttons);
  // Set once every button exists; the focus on No as well means Space answers No at once too.
  no->setDefault(true);
  no->setFocus();
  CenterOver(dialog, owner);
  SetModalToItsWindow(dialog);
  dialog.exec();  // Escape and the close box reject: No
  return answer;
}

bool RunTipDialog(QWidget* owner, const std::string& text, bool dontShow) {
  QDialog dialog(owner);
  dialog.setObjectName("dialog155");
  dialog.setWindowTitle("File Selection Window");
  auto* message = new QLabel(ToQString(text));
  message->setObjectName("control1121");
  message->setWordWrap(true);
  message->setMinimumWidth(420);
  auto* check = new QCheckBox("Don't show this again");
  check->setObjectName("control1120");
  check->setChecked(dontShow);
  auto* ok = new QDialogButtonBox(QDialogButtonBox::Ok);
  QObject::connect(ok, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(message);
  layout->addWidget(check);
  layout->addWidget(ok);
  CenterOver(dialog, owner);
  SetModalToItsWindow(dialog);
  dialog.exec();
  // The box's state is returned however the dialog closed: by OK, by Escape or by the close box.
  return check->isChecked();
}

}  // namespace px
