// The program's help window: the help file in a browser with Back and Contents, a window of its
// own beside the main window. It has no parent, so that a dialog that is open (they are modal to
// the main window only) leaves it usable: it scrolls, follows links and comes to the front.
// Escape closes it.
#pragma once
#include <QWidget>

class QTextBrowser;
class QPushButton;

namespace px {

constexpr int kHelpWindowWidth = 500;

constexpr int kHelpWindowNarrowest = 400;

// Where the help window's frame of `size` goes on `screen` beside the main window's frame `main`:
// to its right where there is room, else to its left, else at the screen's edge on the side with
// more room, so that the main window is covered as little as can be, and narrower (not below
// kHelpWindowNarrowest) where that keeps an open `dialog` (empty: none) uncovered. Its top is
// the main window's, kept on the screen.
QRect HelpWindowPlace(const QRect& main, const QRect& dialog, const QRect& screen,
                      const QSize& size);

class HelpWindow : public QWidget {
 public:
  HelpWindow();
  QTextBrowser* browser() const { return browser_; }
  // Opens the help file `path` at `anchor` (or says that the file is missing), placed beside
  // `beside` the first time, and brings the window to the front.
  void ShowTopic(const QString& path, const QString& anchor, QWidget* beside);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void PlaceBeside(QWidget* window);
  QTextBrowser* browser_;
  QPushButton* back_;
  QString path_;
};

}  // namespace px
