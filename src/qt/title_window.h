// The uninstaller's window: the full-screen title with the embossed name, and the progress bar
// of the files being deleted. Its first paint starts the uninstallation (once per run); every
// way through it ends by closing the window.
#pragma once
#include <QWidget>
#include <functional>

namespace px {

class TitleWindow : public QWidget {
 public:
  // `uninstall` runs once, after the first paint, with a callback that shows its progress.
  explicit TitleWindow(std::function<void(const std::function<void(int)>&)> uninstall);

  // Sets the bar to `percent` and repaints it at once.
  void ShowProgress(int percent);
  int progress() const { return percent_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect BarRect() const;
  void PaintTitle(QPainter& painter);
  void PaintBar(QPainter& painter);

  std::function<void(const std::function<void(int)>&)> uninstall_;
  int percent_ = -1;  // no bar until the first file has gone
  bool started_ = false;
};

}  // namespace px
