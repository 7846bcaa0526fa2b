/*
 * Runs the desktop program's main window: three framed panes (title, data, status) whose painting
 * and mouse input MainWindow passes to engine functions, all sharing the engine context ctx_ and
 * the window state state_. Each command goes through RunBusy, which greys the menu items that must
 * wait, runs the work to its end, then lets AfterCommand act on the outcome and repaint. A resize
 * of the central widget lays out the panes, the Cancel button, the scroll bar and the list, in
 * that order. The start command runs only once every pane has painted, and closing asks first and
 * may wait for running work.
 */
#include "qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>

#include "app/context.h"
#include "app/help_topics.h"
#include "core/messages.h"
#include "core/status.h"
#include "qt/dialogs.h"
#include "qt/notification.h"
#include "qt/pictures.h"
#include "qt/qt_canvas.h"

namespace px {
namespace {

constexpr int kPaneFrameWidth = 2;  // each side of a pane: its frame adds 2 * 2 to the height

// The main font: bold, sans serif, the largest size whose line still fits `cellHeight`, so
// that text stays crisp at every size the settings ask for.
QFont MakeMainFont(int cellHeight) {
  QFont font;
  font.setFamilies({"Arial", "Liberation Sans", "DejaVu Sans"});
  font.setStyleHint(QFont::SansSerif);
  font.setBold(true);
  // Starts at the cell height (at least 4) and drops one pixel at a time while the font's line is
  // taller. For a cell of 20 whose 20-pixel font has a 23-pixel line, it tries 19, 18 and so on
  // and keeps the first that fits; it never goes below 4, even where 4 still does not fit.
  int size = std::max(cellHeight, 4);
  font.setPixelSize(size);
  while (size > 4 && QFontMetrics(font).height() > cellHeight) font.setPixelSize(--size);
  return font;
}

// Maps a scroll bar action to the engine's scroll code; any action not listed, such as no action,
// becomes kThumbPosition.
int ScrollCodeOf(int sliderAction) {
  switch (sliderAction) {
    case QAbstractSlider::SliderSingleStepSub:
      return kLineUp;
    case QAbstractSlider::SliderSingleStepAdd:
      return kLineDown;
    case QAbstractSlider::SliderPageStepSub:
      return kPageUp;
    case QAbstractSlider::SliderPageStepAdd:
      return kPageDown;
    case QAbstractSlider::SliderMove:
      return kThumbTrack;
    case QAbstractSlider::SliderToMinimum:
      return kTop;
    case QAbstractSlider::SliderToMaximum:
      return kBottom;
    default:
      return kThumbPosition;
  }
}

// The list's key of a key press; false for a key the list does not take.
bool ListKeyOf(const QKeyEvent& event, ListKey* key) {
  switch (event.key()) {
    case Qt::Key_Up:
      *key = ListKey::kUp;
      return true;
    case Qt::Key_Down:
      *key = ListKey::kDown;
      return true;
    case Qt::Key_PageUp:
      *key = ListKey::kPageUp;
      return true;
    case Qt::Key_PageDown:
      *key = ListKey::kPageDown;
      return true;
    case Qt::Key_Home:
      *key = ListKey::kHome;
      return true;
    case Qt::Key_End:
      *key = ListKey::kEnd;
      return true;
    case Qt::Key_Left:
      *key = ListKey::kLeft;
      return true;
    case Qt::Key_Right:
      *key = ListKey::kRight;
      return true;
    case Qt::Key_Space:
      *key = ListKey::kSpace;
      return true;
    case Qt::Key_Menu:
      *key = ListKey::kMenu;
      return true;
    // F10 counts as the menu key only with Shift; plain F10 returns false, so it goes on to the
    // base class, and the caller ignores the key written here.
    case Qt::Key_F10:
      *key = ListKey::kMenu;
      return event.modifiers() & Qt::ShiftModifier;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      *key = ListKey::kEnter;
      return true;
    default:
      return false;
  }
}

// Where the window's place and size are kept for the user: beside the drive map and registry.
QSettings WindowSettings() {
  // A new settings object on each call, in INI form under the user's scope.
  return QSettings(QSettings::IniFormat, QSettings::UserScope, "paxtrel", "window");
}

}  // namespace

PaneWidget::PaneWidget(MainWindow* window, Pane pane, QWidget* parent)
    : QFrame(parent), window_(window), pane_(pane) {
  // No focus of its own: keys go to the main window, which takes strong focus and feeds the list.
  // Mouse tracking lets moves arrive with no button down, for the hover.
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(kPaneFrameWidth);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the painters cover every pixel; nothing is erased
}

// The contents less the scroll bar on the data pane while the bar shows: with contents 400 wide
// and a bar 16 wide, the right edge moves in by 16, so painting and hit tests never reach under
// the bar.
QRect PaneWidget::ClientRect() const {
  QRect r = contentsRect();
  if (pane_ == Pane::kData && window_->scrollBar() && window_->scrollBar()->isVisible())
    r.setRight(r.right() - window_->scrollBar()->width());
  return r;
}

void PaneWidget::paintEvent(QPaintEvent* event) {
  {
    QPainter painter(this);
    window_->PaintPane(this, painter);
  }
  QFrame::paintEvent(event);  // the frame
}

void PaneWidget::mouseMoveEvent(QMouseEvent* event) {
  // Positions stay in widget coordinates here; Mouse turns them into the client area's.
  window_->Mouse(this, MouseAction::kMove, event->position().toPoint(), event->modifiers());
}

void PaneWidget::mousePressEvent(QMouseEvent* event) {
  // Only the left and right buttons go to the engine; other presses are dropped.
  if (event->button() == Qt::LeftButton) {
    window_->Mouse(this, MouseAction::kLeftDown, event->position().toPoint(), event->modifiers());
  } else if (event->button() == Qt::RightButton) {
    window_->Mouse(this, MouseAction::kRightDown, event->position().toPoint(), event->modifiers());
  }
}

MainWindow::MainWindow(Context& ctx, QStringList arguments, QWidget* parent)
    : QMainWindow(parent), ctx_(ctx), arguments_(std::move(arguments)) {
  setObjectName("TitleBarWindow");
  setWindowTitle(kProgramName);
  setWindowIcon(ProgramIcon());
  setFocusPolicy(Qt::StrongFocus);
  state_.upgradeUrl = PAXTREL_UPGRADE_URL;
  // Handed to the state before anything can run a command, so the engine's dialogs have a layer
  // from the first call.
  dialogs_ = std::make_unique<QtDialogLayer>(this, [this](int topic) { ShowHelp(topic); });
  state_.dialogs = dialogs_.get();
  BuildMenus();

  client_ = new QWidget(this);
  setCentralWidget(client_);
  client_->installEventFilter(this);
  title_ = new PaneWidget(this, Pane::kTitle, client_);
  data_ = new PaneWidget(this, Pane::kData, client_);
  status_ = new PaneWidget(this, Pane::kStatus, client_);
  title_->setObjectName("TitleBarPane");
  data_->setObjectName("DataPane");
  status_->setObjectName("StatusPane");
  // A child of the data pane, so it sits inside its frame; hidden until SyncScrollBar finds a list
  // to show.
  scrollBar_ = new QScrollBar(Qt::Vertical, data_);
  scrollBar_->hide();
  // When actionTriggered fires, sliderPosition already holds the place the action would give. The
  // engine gets that as a proposal, and the slider is then set to the engine's topRow, so the
  // engine decides where the list rests.
  connect(scrollBar_, &QAbstractSlider::actionTriggered, this, [this](int action) {
    if (ScrollRows(state_.list, int(ctx_.actionItems.RowCount()), ScrollCodeOf(action),
                   scrollBar_->sliderPosition()))
      data_->repaint();
    scrollBar_->setSliderPosition(state_.list.topRow);
  });

  // Font and geometry from the primary screen, as the program first opens.
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  const WindowGeometry first = FirstWindowGeometry(screen.width(), screen.height());
  font_ = MakeMainFont(MainFontHeight(first.height, ctx_.settingsLoadResult, ctx_.settings));
  QFontMetrics metrics(font_);
  Display& d = state_.display;
  // The bar height adds the frame above and below: a line of 18 with a frame 2 wide gives 18 + 4 =
  // 22. The arrow width is 58/32 of a line in integer division, so 18 gives 1044 / 32 = 32. The
  // counter holds eight digits.
  d.lineHeight = metrics.height();
  const int paneFrame = 2 * title_->frameWidth();
  d.barHeight = d.lineHeight + paneFrame;
  d.arrowWidth = d.lineHeight * 58 / 32;
  d.counterWidth = metrics.horizontalAdvance("88888888");
  const int menuHeight = menuBar()->sizeHint().height();
  const int height = FinalWindowHeight(first.height, d.lineHeight, menuHeight, paneFrame);
  setGeometry(first.x, first.y, first.width, height);
  // Room for the two pictures and a few lines of the list; then the place the user left it.
  setMinimumSize(kSendPictureRect.x + kSendPictureRect.width + 40,
                 menuHeight + 2 * d.barHeight + 5 * d.lineHeight + paneFrame);
  // Overrides the computed geometry when a saved one exists; restoreGeometry leaves the window as
  // it is when the stored bytes are empty or invalid.
  restoreGeometry(WindowSettings().value("geometry").toByteArray());

  cancel_ = new QPushButton("Cancel", status_);
  cancel_->setObjectName("cancelButton");
  cancel_->setFocusPolicy(Qt::NoFocus);  // the keys stay with the list and Escape
  cancel_->setToolTip("Stop after the file being copied (Esc)");
  cancel_->hide();
  connect(cancel_, &QPushButton::clicked, this, [this] { RequestStop(); });
  // Kept with half a line of gap; LayoutPanes takes that half back off, so the button itself gets
  // its size hint's width.
  d.cancelWidth = cancel_->sizeHint().width() + d.lineHeight / 2;
  progressTimer_.setInterval(500);
  // Repaints the status pane every 500 ms only while progress is active; RepaintStatus starts and
  // stops the timer, and RunBusy stops it after the work.
  connect(&progressTimer_, &QTimer::timeout, this, [this] {
    if (ctx_.ui.status.progress.active) status_->update();
  });

  hoverTimer_.setSingleShot(true);
  hoverTimer_.setInterval(kHoverDelayMs);
  connect(&hoverTimer_, &QTimer::timeout, this, [this] {
    // The engine returns the area to redraw in client coordinates; it is moved by the client's
    // top-left and grown by one pixel in width and height.
    const Rect r = HoverTimerFired(state_);
    if (!r.Empty()) {
      const QPoint at = data_->ClientRect().topLeft();
      data_->repaint(QRect(r.x + at.x(), r.y + at.y(), r.width + 1, r.height + 1));
    }
  });
}

MainWindow::~MainWindow() = default;

void MainWindow::BuildMenus() {
  for (const MenuColumn& column : MainMenu()) {
    // A column with a command of its own is a bare bar item without a menu.
    if (column.command != 0) {
      QAction* action = menuBar()->addAction(column.title);
      const int command = column.command;
      // Posted: the bar lets go of its item before the dialog opens, so the item does not
      // stay highlighted behind it.
      connect(action, &QAction::triggered, this, [this, command] {
        QTimer::singleShot(0, this, [this, command] { Command(command); });
      });
      busyActions_.push_back(action);
      continue;
    }
    QMenu* menu = menuBar()->addMenu(column.title);
    for (const MenuEntry& entry : column.items) {
      if (entry.command == 0) {
        menu->addSeparator();
        continue;
      }
      QAction* action = menu->addAction(entry.text);
      const int command = entry.command;
      connect(action, &QAction::triggered, this, [this, command] { Command(command); });
      // Help and Exit act while work runs (Exit asks first); the others wait for it.
      const bool helpColumn = std::string_view(column.title) == "&Help";
      // Help and Exit stay out of the list, except About. So during work About greys out, the
      // other Help items stay live, and Exit stays live in any column.
      if (!(helpColumn && command != kCommandAbout) && command != kCommandExit)
        busyActions_.push_back(action);
    }
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  // Passed on to the base class, so the resize still reaches the widget.
  if (watched == client_ && event->type() == QEvent::Resize) LayoutPanes();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::LayoutPanes() {
  // When ResizeClient declines, nothing is laid out or repainted.
  if (!ResizeClient(state_, client_->width(), client_->height())) return;
  const PaneLayout p =
      px::LayoutPanes(client_->width(), client_->height(), state_.display.barHeight);
  const auto place = [](QWidget* w, const Rect& r) {
    // A client too short for the bars would give negative heights; they become 0.
    w->setGeometry(r.x, r.y, r.width, std::max(r.height, 0));
  };
  place(title_, p.title);
  place(data_, p.data);
  place(status_, p.status);
  const QRect line = status_->contentsRect();
  const int cancelWidth = state_.display.cancelWidth - state_.display.lineHeight / 2;
  // At the right end of the status line, with the button's own width: for a stored 79 and a line
  // of 18, the width is 79 - 9 = 70.
  cancel_->setGeometry(line.right() - cancelWidth + 1, line.top(), cancelWidth, line.height());
  const QRect inside = data_->contentsRect();
  scrollBar_->setGeometry(inside.right() - scrollBar_->sizeHint().width() + 1, inside.top(),
                          scrollBar_->sizeHint().width(), inside.height());
  MeasuringCanvas measure(font_);
  const QRect client = data_->ClientRect();
  // ClientRect already leaves out the bar if it shows; SyncScrollBar then lays the list out again
  // if the bar's visibility has to change.
  LayoutList(state_, client.width(), client.height(), measure);
  SyncScrollBar();
  title_->repaint();
  data_->repaint();
  status_->repaint();
}

void MainWindow::SyncScrollBar() {
  // The bar shows only for the list view ('d') with the items loaded. Its range runs from 1 to the
  // row count (at least 1), one row per step and a page of rows per page step.
  const bool listShown = state_.view.listShown == 'd' && ctx_.actionItems.loaded;
  if (listShown) {
    scrollBar_->setRange(1, std::max(1, int(ctx_.actionItems.RowCount())));
    scrollBar_->setPageStep(std::max(1, state_.list.pageRows));
    scrollBar_->setValue(state_.list.topRow);
  }
  // Showing or hiding the bar changes the client width, so the list is laid out again for the new
  // width.
  if (scrollBar_->isVisible() != listShown) {
    scrollBar_->setVisible(listShown);
    MeasuringCanvas measure(font_);
    const QRect client = data_->ClientRect();
    LayoutList(state_, client.width(), client.height(), measure);
  }
}

void MainWindow::PaintPane(PaneWidget* pane, QPainter& painter) {
  // Clipped and moved to the client area, so each pane painter draws from 0,0 and cannot reach the
  // frame or the scroll bar. NotePanePainted lets Startup be posted once, after the last of the
  // three panes.
  const QRect client = pane->ClientRect();
  painter.setClipRect(client);
  painter.translate(client.topLeft());
  QtCanvas canvas(painter, font_, state_.display.lineHeight);
  switch (pane->pane()) {
    case Pane::kTitle:
      PaintTitlePane(ctx_, state_, canvas, client.width());
      break;
    case Pane::kData:
      PaintDataPane(ctx_, state_, canvas, client.width(), client.height());
      break;
    case Pane::kStatus:
      PaintStatusPane(ctx_, state_, canvas, client.width());
      break;
  }
  // The switch of the command line runs once all three panes have shown, after this paint.
  if (NotePanePainted(state_, pane->pane())) QTimer::singleShot(0, this, [this] { Startup(); });
}

void MainWindow::Startup() {
  // The first argument goes to the engine, or an empty string when there is none.
  const std::string first = arguments_.isEmpty() ? "" : arguments_.first().toStdString();
  RunBusy([this, first] { return RunStartup(ctx_, state_, first); });
}

// The work runs on the spot, with the menus that must wait greyed until it returns.
void MainWindow::RunBusy(const std::function<CommandOutcome()>& work) {
  if (state_.commandRunning) {
    // Asked from inside running work (its pump): the engine drops it.
    AfterCommand(work());
    return;
  }
  // Cleared for each run, so a stop asked in an earlier run does not carry over.
  stopRequested_ = false;
  // The report from before the work, against which WorthNotifying judges whether it changed.
  const std::string reportBefore = ctx_.ui.status.progress.report;
  SetMenusEnabled(false);
  const CommandOutcome outcome = work();
  SetMenusEnabled(true);
  progressTimer_.stop();
  cancel_->hide();
  // Long work that ended while the user looked elsewhere: the desktop says so.
  const Progress& progress = ctx_.ui.status.progress;
  if (WorthNotifying(progress, reportBefore, isActiveWindow(), SteadyMilliseconds())) {
    NotifyDesktop("Paxtrel has finished", ToQString(progress.report));
  }
  AfterCommand(outcome);
  if (closeAfterWork_) {
    // Cleared before close, so the close asked by closeEvent happens once.
    closeAfterWork_ = false;
    close();
  }
}

void MainWindow::SetMenusEnabled(bool enabled) {
  for (QAction* action : busyActions_) action->setEnabled(enabled);
}

void MainWindow::RequestStop() {
  // Acts only while progress is active, and once per run. The button stays greyed and reads
  // "Stopping" until RepaintStatus resets it, and stopRequested_ stays set until the next RunBusy.
  if (!ctx_.ui.status.progress.active || stopRequested_) return;
  stopRequested_ = true;
  cancel_->setEnabled(false);
  cancel_->setText("Stopping");
}

void MainWindow::ShowItemMenu(QPoint at) {
  // Built afresh on each opening, with each item's command in its data; exec blocks, and returns
  // null when the menu is dismissed.
  QMenu menu(this);
  menu.setObjectName("menu102");
  for (const MenuEntry& entry : ItemMenu()) {
    QAction* item = menu.addAction(entry.text);
    item->setData(entry.command);
  }
  QAction* chosen = menu.exec(data_->mapToGlobal(at));
  if (chosen != nullptr) Command(chosen->data().toInt());
}

void MainWindow::Mouse(PaneWidget* pane, MouseAction action, QPoint at,
                       Qt::KeyboardModifiers modifiers) {
  // Turned into client coordinates, the ones the engine and the list use.
  const QPoint origin = pane->ClientRect().topLeft();
  const int x = at.x() - origin.x();
  const int y = at.y() - origin.y();
  const MouseOutcome out = RouteMouse(state_, pane->pane(), action, x, y);
  if (out.cursor == CursorShape::kHand) pane->setCursor(HandCursor());
  if (out.cursor == CursorShape::kArrow) pane->setCursor(Qt::ArrowCursor);
  // The stop comes before the start, so an outcome that asks for both restarts the hover delay.
  if (out.killTimer) hoverTimer_.stop();
  if (!out.repaint.Empty()) {
    data_->repaint(QRect(out.repaint.x + origin.x(), out.repaint.y + origin.y(),
                         out.repaint.width + 1, out.repaint.height + 1));
  }
  if (out.startTimer) hoverTimer_.start();
  if (state_.view.listShown == 'd' && action == MouseAction::kMove) {
    // The whole path of the row under the pointer: names may be cut, and items show no folder.
    const int line = std::max(state_.display.lineHeight, 1);
    // With a line of 18, a pointer at y 40 and a top row of 5, the row is 40 / 18 + 5 = 7; y below
    // 0 lies in the frame above the client, and the tooltip is cleared. The line is at least 1, so
    // the division cannot be by zero.
    const int row = y / line + state_.list.topRow;
    data_->setToolTip(y < 0 ? QString() : ToQString(RowPath(ctx_.actionItems, row)));
  }
  if (out.listClick) {
    const ClickOutcome click = ClickActionItems(
        ctx_.actionItems, state_.list, state_.display.lineHeight, action == MouseAction::kRightDown,
        modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier, x, y);
    if (click.repaint) data_->repaint();
    if (click.showMenu) ShowItemMenu(at);
  }
  if (out.command != 0) Command(out.command);
  if (out.continueSend) RunBusy([this] { return RunContinueSend(ctx_, state_); });
}

void MainWindow::ShowAbout() {
  QMessageBox box(this);
  box.setObjectName("aboutBox");
  box.setWindowTitle("Paxtrel: About");
  box.setIconPixmap(ProgramIcon().pixmap(64, 64));
  box.setTextFormat(Qt::RichText);
  box.setText(QString("<h3>Paxtrel %1</h3>"
                      "<p>Keeps the files of a few computers identical without a network: "
                      "changes travel on removable Transfer Disks.</p>"
                      "<p>Free software; see the copyright file that came with Paxtrel for its "
                      "licence. It comes with no warranty.</p>"
                      "<p><a href=\"%2\">%2</a></p>")
                  .arg(PAXTREL_VERSION, PAXTREL_PROJECT_URL));
  // Makes the text selectable and the link followable from the keyboard and the mouse.
  box.setTextInteractionFlags(Qt::TextBrowserInteraction);
  box.setStandardButtons(QMessageBox::Ok);
  SetModalToItsWindow(box);
  box.exec();
}

void MainWindow::Command(int command) {
  // About opens here only when no work runs; otherwise it goes on to RunBusy like any other
  // command. Contents is topic 0 and the index -1.
  if (command == kCommandAbout && !state_.commandRunning) return ShowAbout();
  // Help answers also while work runs; the engine drops every other command then.
  if (state_.commandRunning && (command == kCommandHelpContents || command == kCommandHelpIndex)) {
    ShowHelp(command == kCommandHelpContents ? 0 : -1);
    return;
  }
  RunBusy([this, command] { return RunCommand(ctx_, state_, command); });
}

void MainWindow::AfterCommand(const CommandOutcome& outcome) {
  switch (outcome.kind) {
    // Close and exit return at once; every other outcome goes on to the tip check, the scroll bar
    // and the repaint.
    case CommandOutcome::Kind::kClose:
      close();
      return;
    case CommandOutcome::Kind::kExit:
      // The place is saved here, since this path never passes through closeEvent.
      WindowSettings().setValue("geometry", saveGeometry());
      hide();
      exitProgram(outcome.exitCode);
      return;
    case CommandOutcome::Kind::kShowHelp:
      ShowHelp(outcome.helpTopic);
      break;
    case CommandOutcome::Kind::kOpenUrl:
      QDesktopServices::openUrl(QUrl(QString::fromStdString(outcome.url)));
      break;
    case CommandOutcome::Kind::kNone:
      break;
  }
  MaybeShowTip();
  SyncScrollBar();
  RepaintPanes();
}

void MainWindow::MaybeShowTip() {
  // TipWanted is asked only when NoteListShown agrees.
  if (!NoteListShown(state_) || !TipWanted(ctx_, state_)) return;
  // As a posted message: the tip opens once the list is on screen and the command has returned.
  QTimer::singleShot(0, this, [this] {
    // The view may have changed before the posted call runs, so the list is checked again; the
    // tip's outcome goes back through AfterCommand.
    if (state_.view.listShown != 'd') return;
    const bool dontShow =
        RunTipDialog(this, ActionItemsTipText(), IsSet(ctx_.settings.hideActionItemsTip));
    AfterCommand(TipClosed(ctx_, state_, dontShow));
  });
}

void MainWindow::ShowHelp(int topic) {
  // Made on the first call and kept; later calls reuse the same window.
  if (help_ == nullptr) help_ = std::make_unique<HelpWindow>();
  help_->ShowTopic(QString::fromStdString(HelpFilePath(ctx_)),
                   QString::fromStdString(HelpAnchor(topic)), this);
}

void MainWindow::RepaintStatus() {
  const bool working = ctx_.ui.status.progress.active;
  // The button changes only when the work starts or ends. It then reads "Cancel" again after
  // "Stopping", and it stays greyed if a stop was asked.
  if (working != cancel_->isVisible()) {
    cancel_->setText("Cancel");
    cancel_->setEnabled(!stopRequested_);
    cancel_->setVisible(working);
    if (working) {
      progressTimer_.start();
    } else {
      progressTimer_.stop();
    }
  }
  // What the line cannot hold whole: the message and the report, in the pane's tooltip.
  const StatusLine& line = ctx_.ui.status;
  // A message ('m') with, once the work has ended, its report after a line break; an empty tip
  // removes the tooltip.
  QString tip = line.mode == 'm' ? ToQString(line.text) : QString();
  if (!line.progress.active && !line.progress.report.empty())
    tip += (tip.isEmpty() ? "" : "\n") + ToQString(line.progress.report);
  status_->setToolTip(tip);
  status_->repaint();
}

void MainWindow::RepaintPanes() {
  // The view may have changed under a running command: the list's bar comes and goes with it.
  SyncScrollBar();
  status_->repaint();
  data_->repaint();
  title_->repaint();
}

void MainWindow::ShowNormalAndRaise() {
  showNormal();
  raise();
  activateWindow();
}

void MainWindow::RunForSecondStart(int command) {
  ShowNormalAndRaise();
  // Ignored while work runs or the list is shown; otherwise the command is posted, so it runs once
  // the window has come up.
  if (state_.commandRunning || state_.view.listShown == 'd') return;
  QTimer::singleShot(0, this, [this, command] { Command(command); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // When the engine refuses, the window stays open without asking.
  if (!MayClose(ctx_)) {
    event->ignore();
    return;
  }
  const std::string question = CloseQuestion(ctx_, state_);
  if (!question.empty() && !closeAfterWork_) {
    // Any answer other than the first button, Yes, keeps the window open.
    if (ShowMessage(ctx_.ui, Owner::MainWindow, "", question, "?", "YN", 2) != 1) {
      event->ignore();
      return;
    }
    if (state_.commandRunning) {
      // The work stops at its next file boundary, with the set whole; the window closes then.
      RequestStop();
      closeAfterWork_ = true;
      event->ignore();
      return;
    }
  }
  WindowSettings().setValue("geometry", saveGeometry());
  // Reached during work only on that second close, with the question already answered: the place
  // is saved, and the close is refused again until the command stops.
  if (state_.commandRunning) {
    // The running command ends at its next pump, and the program with it.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  event->accept();
  // The help window has no parent, so it is closed by hand.
  if (help_ != nullptr) help_->close();
  exitProgram(0);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  // Escape always asks for a stop; RequestStop does nothing when no work runs.
  if (event->key() == Qt::Key_Escape) {
    RequestStop();
    return;
  }
  ListKey key;
  // List keys act only in the list view with no work running; anything else goes to the base
  // class.
  if (state_.view.listShown != 'd' || state_.commandRunning || !ListKeyOf(*event, &key)) {
    QMainWindow::keyPressEvent(event);
    return;
  }
  const KeyOutcome out =
      PressListKey(ctx_.actionItems, state_.list, key, event->modifiers() & Qt::ShiftModifier,
                   event->modifiers() & Qt::ControlModifier, state_.display.clientWidth);
  if (out.repaint) {
    // The scroll bar follows the engine's new top row.
    scrollBar_->setValue(state_.list.topRow);
    data_->repaint();
    title_->repaint();
  }
  if (out.command != 0) Command(out.command);
  if (out.showMenu) {
    const QRect client = data_->ClientRect();
    const int line = state_.display.lineHeight;
    const ActionItemRow& row = ctx_.actionItems.rows[size_t(state_.list.cursorRow)];
    // The menu's left edge is clamped to between one line and half the client width. Its top is
    // one line below the cursor row: with a line of 18, cursor row 12 and top row 10, that gives 2
    // * 18 + 18 = 54.
    const int x =
        std::clamp(row.textRight + state_.list.horizontalOffset, line, client.width() / 2);
    ShowItemMenu(client.topLeft() +
                 QPoint(x, (state_.list.cursorRow - state_.list.topRow) * line + line));
  }
  if (out.continueSend) RunBusy([this] { return RunContinueSend(ctx_, state_); });
}

}  // namespace px
