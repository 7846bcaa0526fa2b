// Helpers of the desktop's tests: a started main window over a TestComputer with the real Qt
// desktop, and an answerer that clicks the buttons of modal boxes as a user would.
#pragma once
#include <QDialog>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "qt/main_window.h"
#include "qt/qt_desktop.h"
#include "support/test_computer.h"

namespace px {

// Answers the modal dialogs that open, in order: each expectation names a part of the text the
// dialog must show and the button to click (its caption without "&"). What every dialog showed
// is kept. A dialog that opens with no expectation left is closed with Escape and recorded.
class DialogAnswerer {
 public:
  DialogAnswerer();
  void Expect(const QString& textPart, const QString& button);
  bool Done() const { return expected_.empty(); }

  struct Seen {
    QString title;
    QString text;
    QStringList buttons;
    QString clicked;
  };
  const std::vector<Seen>& seen() const { return seen_; }

  // Leaves the dialogs of the dialog layer alone (a test answers them through its onShown) and
  // answers message boxes only.
  bool boxesOnly = false;

 private:
  void Poll();
  struct Expectation {
    QString textPart;
    QString button;
  };
  std::deque<Expectation> expected_;
  std::vector<Seen> seen_;
  QTimer timer_;
};

// One computer with its main window, started as usual: its settings count as read, so the
// first-run wizard stays away unless a test sets ctx.settingsLoadResult to 0 before Show.
class GuiComputer {
 public:
  explicit GuiComputer(QStringList arguments = {}, std::string_view name = "pc1");
  ~GuiComputer();
  void Show();  // shows the window and waits until its panes have been painted

  // Clicks or moves in a pane at a point of its client area (inside its frame).
  void Click(PaneWidget* pane, QPoint at, Qt::MouseButton button = Qt::LeftButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  void Move(PaneWidget* pane, QPoint at);
  // Triggers the menu bar's item of `command`.
  void Menu(int command);

  // Makes this computer member `id` of a Work Group of two: Source Drive C (returned) bound to a
  // folder of its tree, Transfer Drive A bound to `diskFolder` (shared by the computers of a
  // test), the settings saved, and its first database: a scan of C as it is now.
  std::string JoinWorkGroup(int id, const std::string& diskFolder);

  TestComputer computer;
  QtDesktop desktop;
  int exitCode = -1;  // the status the program ended with, -1 while it runs
  std::unique_ptr<MainWindow> window;
};

}  // namespace px
