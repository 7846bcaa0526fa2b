#include "qt/help_window.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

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

void HelpWindow::PlaceBeside(QWidget* window) {
  if (window == nullptr) return;
  const QRect main = window->frameGeometry();
  const QRect screen = window->screen()->availableGeometry();
  resize(kHelpWindowWidth, std::max(360, main.height() - 40));
  // Right of the main window where it fits, else left of it, else at the screen's right edge.
  int x = main.right() + 8;
  if (x + width() > screen.right()) x = main.left() - width() - 8;
  if (x < screen.left()) x = screen.right() - width();
  move(x, std::max(screen.top(), main.top()));
}

void HelpWindow::ShowTopic(const QString& path, const QString& anchor, QWidget* beside) {
  if (!placed_) {
    PlaceBeside(beside);
    placed_ = true;
  }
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
