/*
 * Draws the uninstaller's title window: a filled background, the program name stacked as dark,
 * white and grey copies with a small "TM" after it, and a progress bar. `ShowProgress` clamps the
 * value and repaints only the bar's rectangle, and `paintEvent` skips the title when only that
 * rectangle is repainted. The first paint queues the `uninstall_` callback, which receives
 * `ShowProgress`, and the window closes when that callback returns.
 */
#include "qt/title_window.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include "core/user_interface.h"

namespace px {
namespace {

const QColor kBackground(96, 144, 208);
const QColor kBar(32, 48, 69);
const QColor kLightGrey(208, 208, 208);

// Without a primary screen, sizes are worked out for 1024x768.
QSize ScreenSize() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? screen->geometry().size() : QSize(1024, 768);
}

QFont TitleFont(int pixelHeight) {
  QFont font("Arial");
  font.setWeight(QFont::Black);
  font.setPixelSize(std::max(1, pixelHeight));
  return font;
}

// Text placed by the top-left corner of its cell, as the name and its mark are measured.
void DrawTextAt(QPainter& painter, int x, int y, const QString& text, const QColor& colour) {
  painter.setPen(colour);
  painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), text);
}

}  // namespace

TitleWindow::TitleWindow(std::function<void(const std::function<void(int)>&)> uninstall)
    : uninstall_(std::move(uninstall)) {
  setWindowTitle(kProgramName);
  const QSize screen = ScreenSize();
  // Two-thirds of the screen, centred: 1920x1080 gives 1280x720 at (320, 180).
  resize(screen.width() * 2 / 3, screen.height() * 2 / 3);
  move((screen.width() - width()) / 2, (screen.height() - height()) / 2);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QRect TitleWindow::BarRect() const {
  const int w = width(), h = height();
  // The bar ends a quarter of the height above the bottom and is h/50 tall: h=720 gives rows 526
  // to 539.
  const int bottom = h - h / 4;
  const int barHeight = h / 50;
  return QRect(QPoint(w / 4, bottom - barHeight), QPoint(w - w / 4 - 1, bottom - 1));
}

void TitleWindow::ShowProgress(int percent) {
  // Clamping keeps `done` within the bar's width; below zero the bar would not be drawn.
  percent_ = std::clamp(percent, 0, 100);
  repaint(BarRect());
}

void TitleWindow::PaintTitle(QPainter& painter) {
  painter.fillRect(rect(), kBackground);
  const QSize screen = ScreenSize();
  const int x0 = screen.width() / 32, y0 = screen.height() / 32;
  // At least one pixel, so the stacked copies stay apart even on small screens.
  const int dx = std::max(1, screen.width() / 1024), dy = std::max(1, screen.height() / 1024);
  const QString name = kProgramName;
  painter.setFont(TitleFont(screen.width() / 12));
  // Dark copies go down-right and white copies up-left, then the grey face covers the middle.
  for (int i = 1; i <= 3; ++i) DrawTextAt(painter, x0 + i * dx, y0 + i * dy, name, kBar);
  for (int i = 1; i <= 3; ++i) DrawTextAt(painter, x0 - i * dx, y0 - i * dy, name, Qt::white);
  DrawTextAt(painter, x0, y0, name, kLightGrey);
  const int textWidth = painter.fontMetrics().horizontalAdvance(name);
  const int textHeight = painter.fontMetrics().height();
  painter.setFont(TitleFont(screen.width() / 48));
  DrawTextAt(painter, x0 + textWidth + 5 * dx, y0 + textHeight / 6, "TM", kBar);
}

void TitleWindow::PaintBar(QPainter& painter) {
  if (percent_ < 0) return;
  const QRect bar = BarRect();
  // A 640-pixel bar at 50% fills 320 pixels dark and leaves 320 white.
  const int done = bar.width() * percent_ / 100;
  painter.fillRect(QRect(bar.left(), bar.top(), done, bar.height()), kBar);
  painter.fillRect(QRect(bar.left() + done, bar.top(), bar.width() - done, bar.height()),
                   Qt::white);
}

void TitleWindow::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // A repaint of the bar alone draws the bar alone.
  if (event->rect() != BarRect()) PaintTitle(painter);
  PaintBar(painter);
  painter.end();
  if (!started_) {
    started_ = true;
    // After this paint has reached the screen, not inside it: the work shows boxes.
    QTimer::singleShot(0, this, [this] {
      uninstall_([this](int percent) { ShowProgress(percent); });
      close();
    });
  }
}

}  // namespace px
