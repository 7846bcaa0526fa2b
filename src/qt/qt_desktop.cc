/*
 * Carries out the engine's Desktop requests with Qt: message boxes are built from the engine's
 * button sets and icons and their answers mapped back, while repaints, stop requests and closes go
 * to the attached main window. Before Attach, those window calls do nothing or answer false, and
 * boxes have no owner.
 */
#include "qt/qt_desktop.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QPushButton>

#include "core/messages.h"
#include "qt/dialogs.h"
#include "qt/main_window.h"
#include "qt/qt_canvas.h"

namespace px {
namespace {

struct ButtonSpec {
  QMessageBox::StandardButton button;
  Answer answer;
};

// Order matters: the default is chosen by position and the last entry is the Escape answer.
std::vector<ButtonSpec> ButtonsOf(Buttons buttons) {
  using B = QMessageBox;
  switch (buttons) {
    case Buttons::Ok:
      return {{B::Ok, Answer::Ok}};
    case Buttons::OkCancel:
      return {{B::Ok, Answer::Ok}, {B::Cancel, Answer::Cancel}};
    case Buttons::RetryCancel:
      return {{B::Retry, Answer::Retry}, {B::Cancel, Answer::Cancel}};
    case Buttons::YesNo:
      return {{B::Yes, Answer::Yes}, {B::No, Answer::No}};
    case Buttons::YesNoCancel:
      return {{B::Yes, Answer::Yes}, {B::No, Answer::No}, {B::Cancel, Answer::Cancel}};
    case Buttons::AbortRetryIgnore:
      return {{B::Abort, Answer::Abort}, {B::Retry, Answer::Retry}, {B::Ignore, Answer::Ignore}};
  }
  return {{B::Ok, Answer::Ok}};
}

QMessageBox::Icon IconOf(Icon icon) {
  switch (icon) {
    case Icon::Stop:
      return QMessageBox::Critical;
    case Icon::Exclamation:
      return QMessageBox::Warning;
    case Icon::Question:
      return QMessageBox::Question;
    case Icon::Information:
      return QMessageBox::Information;
    case Icon::None:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

QWidget* QtDesktop::OwnerWidget(Owner owner) const {
  // No window yet, or Owner::None, gives a parentless box.
  if (window_ == nullptr || owner == Owner::None) return nullptr;
  return window_;
}

Answer QtDesktop::ShowMessageBox(const MessageBox& box) {
  // An address starts a line of its own, so that the box does not break it after "https://".
  QString text = ToQString(box.text);
  text.replace(" https://", "\nhttps://").replace(" http://", "\nhttp://");
  QMessageBox dialog(IconOf(box.icon), ToQString(box.title), text, QMessageBox::NoButton,
                     OwnerWidget(box.owner));
  const std::vector<ButtonSpec> specs = ButtonsOf(box.buttons);
  for (const ButtonSpec& spec : specs) dialog.addButton(spec.button);
  // defaultButton counts from 1, and only 2 up to the button count moves the default; any other
  // value keeps the first. With YesNoCancel, 3 makes Cancel the default and 4 falls back to Yes.
  const size_t defaultIndex = (box.defaultButton >= 2 && size_t(box.defaultButton) <= specs.size())
                                  ? size_t(box.defaultButton - 1)
                                  : 0;
  dialog.setDefaultButton(specs[defaultIndex].button);
  // Escape or the close box answers as the cautious button: Cancel where there is one, else
  // the last button (No, Ignore) or OK.
  dialog.setEscapeButton(specs.back().button);
  SetModalToItsWindow(dialog);
  dialog.exec();
  const auto pressed = dialog.standardButton(dialog.clickedButton());
  // A button matching no spec falls through to the last spec's answer, as Escape does.
  for (const ButtonSpec& spec : specs) {
    if (spec.button == pressed) return spec.answer;
  }
  return specs.back().answer;
}

Answer QtDesktop::AskFourButtons(const std::string& title, const std::string& text) {
  return RunFourButtonDialog(window_, title, text);
}

void QtDesktop::RepaintStatus(const StatusLine&) {
  if (window_ != nullptr) window_->RepaintStatus();
}

void QtDesktop::RepaintPanes() {
  if (window_ != nullptr) window_->RepaintPanes();
}

void QtDesktop::PumpMessages() {
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  // A close accepted while events ran ends the program here instead of returning to the work.
  if (window_ != nullptr && window_->CloseRequested()) EndProgram(0);
}

void QtDesktop::Sound(Beep) { QApplication::beep(); }

bool QtDesktop::StopRequested() { return window_ != nullptr && window_->StopRequested(); }

std::string QtDesktop::LocaleDateTime(const LocalTime& t) { return LocaleDateTimeText(t); }

std::string QtDesktop::LocaleByteCount(long long bytes) {
  // 1 gives "1 byte"; 1234 gives "1,234 bytes" in a locale that groups with commas.
  return LocaleSize(bytes) + (bytes == 1 ? " byte" : " bytes");
}

void QtDesktop::Sleep(int milliseconds) {
  // The window stays painted while the program waits; the user's input waits with it.
  QDeadlineTimer deadline(milliseconds);
  // Each pass handles events for at most the time left, never under 1 ms, and the deadline is
  // checked again after every pass.
  while (!deadline.hasExpired()) {
    QCoreApplication::processEvents(
        QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents,
        int(std::max<qint64>(1, deadline.remainingTime())));
  }
}

}  // namespace px
