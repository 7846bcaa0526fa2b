#include "qt/main_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTextBrowser>
#include <QUrl>
#include <algorithm>

#include "app/help_topics.h"
#include "core/context.h"
#include "qt/dialogs.h"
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
  int size = std::max(cellHeight, 4);
  font.setPixelSize(size);
  while (size > 4 && QFontMetrics(font).height() > cellHeight) font.setPixelSize(--size);
  return font;
}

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

int ScrollCodeOfKey(int key) {
  switch (key) {
    case Qt::Key_Up:
      return kLineUp;
    case Qt::Key_Down:
      return kLineDown;
    case Qt::Key_PageUp:
      return kPageUp;
    case Qt::Key_PageDown:
      return kPageDown;
    case Qt::Key_Home:
      return kTop;
    case Qt::Key_End:
      return kBottom;
    default:
      return -1;
  }
}

}  // namespace

PaneWidget::PaneWidget(MainWindow* window, Pane pane, QWidget* parent)
    : QFrame(parent), window_(window), pane_(pane) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(kPaneFrameWidth);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);  // the painters cover every pixel; nothing is erased
}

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
  window_->Mouse(this, MouseAction::kMove, event->position().toPoint(), event->modifiers());
}

void PaneWidget::mousePressEvent(QMouseEvent* event) {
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
  scrollBar_ = new QScrollBar(Qt::Vertical, data_);
  scrollBar_->hide();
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
  d.lineHeight = metrics.height();
  const int paneFrame = 2 * title_->frameWidth();
  d.barHeight = d.lineHeight + paneFrame;
  d.arrowWidth = d.lineHeight * 58 / 32;
  d.counterWidth = metrics.horizontalAdvance("88888888");
  const int menuHeight = menuBar()->sizeHint().height();
  const int height = FinalWindowHeight(first.height, d.lineHeight, menuHeight, paneFrame);
  setGeometry(first.x, first.y, first.width, height);

  hoverTimer_.setSingleShot(true);
  hoverTimer_.setInterval(kHoverDelayMs);
  connect(&hoverTimer_, &QTimer::timeout, this, [this] {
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
    if (column.command != 0) {
      QAction* action = menuBar()->addAction(column.title);
      const int command = column.command;
      connect(action, &QAction::triggered, this, [this, command] { Command(command); });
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
    }
  }
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == client_ && event->type() == QEvent::Resize) LayoutPanes();
  return QMainWindow::eventFilter(watched, event);
}

void MainWindow::LayoutPanes() {
  if (!ResizeClient(state_, client_->width(), client_->height())) return;
  const PaneLayout p =
      px::LayoutPanes(client_->width(), client_->height(), state_.display.barHeight);
  const auto place = [](QWidget* w, const Rect& r) {
    w->setGeometry(r.x, r.y, r.width, std::max(r.height, 0));
  };
  place(title_, p.title);
  place(data_, p.data);
  place(status_, p.status);
  const QRect inside = data_->contentsRect();
  scrollBar_->setGeometry(inside.right() - scrollBar_->sizeHint().width() + 1, inside.top(),
                          scrollBar_->sizeHint().width(), inside.height());
  MeasuringCanvas measure(font_);
  const QRect client = data_->ClientRect();
  LayoutList(state_, client.width(), client.height(), measure);
  SyncScrollBar();
  title_->repaint();
  data_->repaint();
  status_->repaint();
}

void MainWindow::SyncScrollBar() {
  const bool listShown = state_.view.listShown == 'd' && ctx_.actionItems.loaded;
  if (listShown) {
    scrollBar_->setRange(1, std::max(1, int(ctx_.actionItems.RowCount())));
    scrollBar_->setPageStep(std::max(1, state_.list.pageRows));
    scrollBar_->setValue(state_.list.topRow);
  }
  if (scrollBar_->isVisible() != listShown) {
    scrollBar_->setVisible(listShown);
    MeasuringCanvas measure(font_);
    const QRect client = data_->ClientRect();
    LayoutList(state_, client.width(), client.height(), measure);
  }
}

void MainWindow::PaintPane(PaneWidget* pane, QPainter& painter) {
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
  const std::string first = arguments_.isEmpty() ? "" : arguments_.first().toStdString();
  AfterCommand(RunStartup(ctx_, state_, first));
}

void MainWindow::Mouse(PaneWidget* pane, MouseAction action, QPoint at,
                       Qt::KeyboardModifiers modifiers) {
  const QPoint origin = pane->ClientRect().topLeft();
  const int x = at.x() - origin.x();
  const int y = at.y() - origin.y();
  const MouseOutcome out = RouteMouse(state_, pane->pane(), action, x, y);
  if (out.cursor == CursorShape::kHand) pane->setCursor(HandCursor());
  if (out.cursor == CursorShape::kArrow) pane->setCursor(Qt::ArrowCursor);
  if (out.killTimer) hoverTimer_.stop();
  if (!out.repaint.Empty()) {
    data_->repaint(QRect(out.repaint.x + origin.x(), out.repaint.y + origin.y(),
                         out.repaint.width + 1, out.repaint.height + 1));
  }
  if (out.startTimer) hoverTimer_.start();
  if (out.listClick) {
    const ClickOutcome click = ClickActionItems(
        ctx_.actionItems, state_.list, state_.display.lineHeight, action == MouseAction::kRightDown,
        modifiers & Qt::ShiftModifier, modifiers & Qt::ControlModifier, x, y);
    if (click.repaint) data_->repaint();
    if (click.showMenu) {
      QMenu menu(this);
      menu.setObjectName("menu102");
      for (const MenuEntry& entry : ItemMenu()) {
        QAction* item = menu.addAction(entry.text);
        item->setData(entry.command);
      }
      QAction* chosen = menu.exec(pane->mapToGlobal(at));
      if (chosen != nullptr) Command(chosen->data().toInt());
    }
  }
  if (out.command != 0) Command(out.command);
  if (out.continueSend) AfterCommand(RunContinueSend(ctx_, state_));
}

void MainWindow::Command(int command) { AfterCommand(RunCommand(ctx_, state_, command)); }

void MainWindow::AfterCommand(const CommandOutcome& outcome) {
  switch (outcome.kind) {
    case CommandOutcome::Kind::kClose:
      close();
      return;
    case CommandOutcome::Kind::kExit:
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
  if (!NoteListShown(state_) || !TipWanted(ctx_, state_)) return;
  // As a posted message: the tip opens once the list is on screen and the command has returned.
  QTimer::singleShot(0, this, [this] {
    if (state_.view.listShown != 'd') return;
    const bool dontShow =
        RunTipDialog(this, ActionItemsTipText(), IsSet(ctx_.settings.hideActionItemsTip));
    AfterCommand(TipClosed(ctx_, state_, dontShow));
  });
}

void MainWindow::ShowHelp(int topic) {
  if (help_ == nullptr) {
    help_ = new QTextBrowser(this);
    help_->setWindowFlag(Qt::Window);
    help_->setObjectName("helpWin");
    help_->setWindowTitle("Paxtrel Help");
    // Beside the program, as high as its window, so both stay in view.
    const QRect main = frameGeometry();
    const QRect screen = this->screen()->availableGeometry();
    const int width = std::min(640, std::max(320, screen.right() - main.right() - 8));
    help_->resize(width, main.height());
    help_->move(std::min(main.right() + 8, screen.right() - width), main.top());
  }
  const QString path = QString::fromStdString(HelpFilePath(ctx_));
  if (QFile::exists(path)) {
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(QString::fromStdString(HelpAnchor(topic)));
    help_->setSource(url, QTextDocument::HtmlResource);
  } else {
    help_->setPlainText("The help file " + path + " cannot be found.");
  }
  help_->show();
  help_->raise();
}

void MainWindow::RepaintStatus() { status_->repaint(); }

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

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!MayClose(ctx_)) {
    event->ignore();
    return;
  }
  if (state_.commandRunning) {
    // The running command ends at its next pump, and the program with it.
    closeRequested_ = true;
    event->ignore();
    return;
  }
  event->accept();
  if (help_ != nullptr) help_->close();
  exitProgram(0);
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
  if (state_.view.listShown != 'd') return;
  const int code = ScrollCodeOfKey(event->key());
  if (code >= 0) {
    if (ScrollRows(state_.list, int(ctx_.actionItems.RowCount()), code)) {
      scrollBar_->setValue(state_.list.topRow);
      data_->repaint();
    }
    return;
  }
  const int step = state_.display.clientWidth / 25;
  int delta = 0;
  if (event->key() == Qt::Key_Left) delta = step;
  if (event->key() == Qt::Key_Right) delta = -step;
  if (delta != 0 && ScrollSideways(state_.list, delta, state_.display.clientWidth)) {
    data_->repaint();
    title_->repaint();
  }
}

}  // namespace px
