#include "qt/help_window.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "qt/pictures.h"

namespace px {

HelpWindow::HelpWindow() : QWidget(nullptr, Qt::Window) {
  setObjectName("helpWin");
  setWindowTitle("Paxtrel Help");
  setWindowIcon(ProgramIcon());
  setAttribute(Qt::WA_QuitOnClose, false);  // the program ends with its main window
  browser_ = new QTextBrowser;
  browser_->setObjectName("helpText");
  browser_->setOpenExternalLinks(true);
  auto* contents = new QPushButton("&Contents");
  back_ = new QPushButton("&Back");
  auto* close = new QPushButton("C&lose");
  back_->setEnabled(false);
  for (QPushButton* b : {contents, back_, close}) b->setAutoDefault(false);
  connect(back_, &QPushButton::clicked, browser_, &QTextBrowser::backward);
  connect(browser_, &QTextBrowser::backwardAvailable, back_, &QPushButton::setEnabled);
  connect(contents, &QPushButton::clicked, this, [this] {
    QUrl url = QUrl::fromLocalFile(path_);
    url.setFragment("contents");
    browser_->setSource(url, QTextDocument::HtmlResource);
  });
  connect(close, &QPushButton::clicked, this, &QWidget::close);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(contents);
  buttons->addWidget(back_);
  buttons->addStretch(1);
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 6, 6, 6);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);
  resize(kHelpWindowWidth, 480);
}

QRect HelpWindowPlace(const QRect& main, const QRect& dialog, const QRect& screen,
                      const QSize& size) {
  constexpr int kGap = 8;
  const int y = std::clamp(main.top(), screen.top(),
                           std::max(screen.top(), screen.bottom() + 1 - size.height()));
  // Right of the main window where it fits, else left of it.
  if (main.right() + kGap + size.width() <= screen.right()) {
    return {QPoint(main.right() + 1 + kGap, y), size};
  }
  if (main.left() - kGap - size.width() >= screen.left()) {
    return {QPoint(main.left() - kGap - size.width(), y), size};
  }
  // No room: at the edge of the wider margin, so that it covers as little of the main window as
  // it can; narrower, down to kHelpWindowNarrowest, where that keeps the open dialog clear.
  const bool right = screen.right() - main.right() >= main.left() - screen.left();
  QRect place(QPoint(right ? screen.right() + 1 - size.width() : screen.left(), y), size);
  if (dialog.isEmpty() || !place.intersects(dialog)) return place;
  const int room =
      right ? screen.right() - dialog.right() - kGap : dialog.left() - kGap - screen.left();
  if (room >= kHelpWindowNarrowest && room < size.width()) {
    place.setWidth(room);
    if (right) place.moveRight(screen.right());
  }
  return place;
}

void HelpWindow::PlaceBeside(QWidget* window) {
  if (window == nullptr) return;
  const QRect main = window->frameGeometry();
  const QRect screen = window->screen()->availableGeometry();
  // The dialog that asked for help, if one is open, is the one to keep in view.
  QWidget* modal = QApplication::activeModalWidget();
  const QRect dialog = modal != nullptr && modal != this ? modal->frameGeometry() : QRect();
  // The frame the window manager adds counts too (known once a window has been shown; the main
  // window's is the best guess before).
  const QSize frame = window->frameGeometry().size() - window->geometry().size();
  const QSize size(kHelpWindowWidth,
                   std::clamp(main.height() - 40, 360, std::max(360, screen.height() - 60)));
  const QRect place = HelpWindowPlace(main, dialog, screen, size + frame);
  resize(place.size() - frame);
  move(place.topLeft());
}

void HelpWindow::ShowTopic(const QString& path, const QString& anchor, QWidget* beside) {
  // Placed each time it opens: the main window or the dialog may have moved meanwhile.
  if (!isVisible()) PlaceBeside(beside);
  path_ = path;
  if (QFile::exists(path)) {
    QUrl url = QUrl::fromLocalFile(path);
    url.setFragment(anchor);
    browser_->setSource(url, QTextDocument::HtmlResource);
  } else {
    browser_->setPlainText("The help file " + path + " cannot be found.");
  }
  show();
  raise();
  activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace px
