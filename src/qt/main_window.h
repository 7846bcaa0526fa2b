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
  QTextBrowser* helpWindow() const { return help_; }
  QtDialogLayer& dialogs() { return *dialogs_; }
  const QFont& mainFont() const { return font_; }

  // Ends the program's event loop with an exit status (a test puts in its own, so that one
  // window's end does not end the loops of the tests after it).
  std::function<void(int code)> exitProgram = [](int code) { QCoreApplication::exit(code); };

  void RepaintStatus();
  void RepaintPanes();  // status, data and title, in this order
  bool CloseRequested() const { return closeRequested_; }

  // What the panes and the menus call.
  void PaintPane(PaneWidget* pane, QPainter& painter);
  void Mouse(PaneWidget* pane, MouseAction action, QPoint at, Qt::KeyboardModifiers modifiers);
  void Command(int command);
  void ShowHelp(int topic);
  void ShowNormalAndRaise();  // a second start asked for this window

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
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
  QTextBrowser* help_ = nullptr;
  bool closeRequested_ = false;
};

}  // namespace px
