// The main window of PXL010: the menu bar, the title, data and status panes, the hover timer
// and the keys. It turns Qt's events into the calls of app/main_window.h and carries out what
// they decide; the panes paint through the engine's painters.
#pragma once
#include <QCoreApplication>
#include <QFont>
#include <QFrame>
#include <QMainWindow>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>

#include "app/main_window.h"
#include "qt/dialog_builder.h"
#include "qt/help_window.h"

class QAction;
class QPushButton;
class QScrollBar;
class QTextBrowser;

namespace px {

struct Context;
class MainWindow;

// One pane: a framed child window painted by the engine.
class PaneWidget : public QFrame {
 public:
  PaneWidget(MainWindow* window, Pane pane, QWidget* parent);
  Pane pane() const { return pane_; }
  QRect ClientRect() const;  // inside the frame (and, for the data pane, left of its bar)

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  MainWindow* window_;
  Pane pane_;
};

class MainWindow : public QMainWindow {
 public:
  // `arguments` are the program's arguments after its name. The window is sized and placed for
  // the primary screen but not shown.
  MainWindow(Context& ctx, QStringList arguments, QWidget* parent = nullptr);
  ~MainWindow() override;

  Context& context() { return ctx_; }
  MainWindowState& state() { return state_; }
  PaneWidget* titlePane() const { return title_; }
  PaneWidget* dataPane() const { return data_; }
  PaneWidget* statusPane() const { return status_; }
  QScrollBar* scrollBar() const { return scrollBar_; }
  // The help window's browser (null until help was first asked for) and the window itself.
  QTextBrowser* helpWindow() const { return help_ ? help_->browser() : nullptr; }
  HelpWindow* helpFrame() const { return help_.get(); }
  QPushButton* cancelButton() const { return cancel_; }
  QtDialogLayer& dialogs() { return *dialogs_; }
  const QFont& mainFont() const { return font_; }

  // Ends the program's event loop with an exit status (a test puts in its own, so that one
  // window's end does not end the loops of the tests after it).
  std::function<void(int code)> exitProgram = [](int code) { QCoreApplication::exit(code); };

  void RepaintStatus();
  void RepaintPanes();  // status, data and title, in this order
  bool CloseRequested() const { return closeRequested_; }
  // The user asked the running Send or Receive to stop (Cancel, Escape, or a close answered
  // Yes); asked anew by each command.
  bool StopRequested() const { return stopRequested_; }
  void RequestStop();

  // What the panes and the menus call.
  void PaintPane(PaneWidget* pane, QPainter& painter);
  void Mouse(PaneWidget* pane, MouseAction action, QPoint at, Qt::KeyboardModifiers modifiers);
  void Command(int command);
  void ShowHelp(int topic);
  void ShowNormalAndRaise();  // a second start asked for this window
  // A second start asked for Receive Files or Send Files (the reminder's Yes): the window comes
  // up and runs it, unless work runs or a list waits for review (then it only comes up).
  void RunForSecondStart(int command);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  // Runs a command's work with the menus that cannot act greyed, then carries out its outcome.
  void RunBusy(const std::function<CommandOutcome()>& work);
  void SetMenusEnabled(bool enabled);
  void ShowItemMenu(QPoint at);
  void ShowAbout();  // icon, version, licence and the project's address
  void LayoutPanes();
  void AfterCommand(const CommandOutcome& outcome);
  void SyncScrollBar();
  void MaybeShowTip();
  void Startup();

  Context& ctx_;
  MainWindowState state_;
  QStringList arguments_;
  QFont font_;
  QWidget* client_ = nullptr;
  PaneWidget* title_ = nullptr;
  PaneWidget* data_ = nullptr;
  PaneWidget* status_ = nullptr;
  QScrollBar* scrollBar_ = nullptr;
  QTimer hoverTimer_;
  std::unique_ptr<QtDialogLayer> dialogs_;
  std::unique_ptr<HelpWindow> help_;
  QPushButton* cancel_ = nullptr;
  QTimer progressTimer_;  // the rate and the time go on while the engine paints nothing
  std::vector<QAction*> busyActions_;  // greyed while a command's work runs
  bool closeRequested_ = false;
  bool stopRequested_ = false;
  bool closeAfterWork_ = false;
};

}  // namespace px
