/*
 * Tests a title window that, once first painted, runs the function it was given with a progress
 * callback, draws a bar for that progress and is then hidden, and checks the colours of that
 * picture. A second test checks that a message sent under a pair of window names reaches a
 * registration listening on the socket built from the same names.
 */
#include "qt/title_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include "platform/window_message.h"
#include "qt/single_instance.h"
#include "support/test_computer.h"

namespace px {
namespace {

// Polls every 10 ms for up to 5 seconds, letting Qt handle events between checks, and returns a
// final check, so a timeout yields false.
bool WaitFor(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 5000) QTest::qWait(10);
  return done();
}

TEST(TitleWindow, FirstPaintRunsTheUninstallOnceAndTheBarShowsItsProgress) {
  int runs = 0;
  QImage atHalf;
  TitleWindow* window = nullptr;
  // The window is reached through a pointer set before show(), since the first paint starts this
  // callback.
  TitleWindow w([&](const std::function<void(int)>& showProgress) {
    ++runs;
    showProgress(50);
    atHalf = window->grab().toImage();
    window->update();  // later paints must not start it again
    // Waiting here lets the queued paint happen while the callback is still running, so runs
    // staying at 1 shows that the later paint does not run it again.
    QTest::qWait(50);
    showProgress(100);
  });
  window = &w;
  w.resize(800, 600);
  w.show();
  ASSERT_TRUE(WaitFor([&] { return runs > 0 && !w.isVisible(); }));
  EXPECT_EQ(1, runs);
  EXPECT_EQ(100, w.progress());
  EXPECT_EQ("Paxtrel", w.windowTitle().toStdString());

  ASSERT_FALSE(atHalf.isNull());
  const int W = atHalf.width(), H = atHalf.height();
  // For an 800 by 600 grab the bar runs from row 438 to row 449 and from x 200 to x 600, so half
  // progress splits it near x 400.
  const int barTop = H - H / 4 - H / 50, barBottom = H - H / 4 - 1;
  EXPECT_EQ(QColor(96, 144, 208), atHalf.pixelColor(W - 5, 5));            // background
  EXPECT_EQ(QColor(96, 144, 208), atHalf.pixelColor(W / 2, barTop - 2));   // above the bar
  EXPECT_EQ(QColor(32, 48, 69), atHalf.pixelColor(W / 4 + 1, barBottom));  // done part
  EXPECT_EQ(QColor(32, 48, 69), atHalf.pixelColor(W / 2 - 2, barTop));
  EXPECT_EQ(QColor(Qt::white), atHalf.pixelColor(W / 2 + 2, barTop));  // the rest
  EXPECT_EQ(QColor(Qt::white), atHalf.pixelColor(W - W / 4 - 2, barBottom));
  EXPECT_EQ(QColor(96, 144, 208), atHalf.pixelColor(W - W / 4 + 1, barBottom));

  // The embossed name: light grey letters with a white and a dark edge, top left.
  bool grey = false, white = false, dark = false;
  for (int y = 0; y < H / 3; ++y) {
    for (int x = 0; x < W / 2; ++x) {
      const QColor c = atHalf.pixelColor(x, y);
      grey = grey || c == QColor(208, 208, 208);
      white = white || c == QColor(Qt::white);
      dark = dark || c == QColor(32, 48, 69);
    }
  }
  EXPECT_TRUE(grey && white && dark);
}

// The uninstaller's close reaches a window registered the way the desktop programs do it.
TEST(TitleWindow, DesktopWindowsTakeTheCloseOfTheTerminalEdition) {
  TempDir tmp;
  setenv("TMPDIR", tmp.path().c_str(), 1);
  QByteArray received;
  WindowRegistration registration(WindowSocketName("PXLremind", "PXLremind"),
                                  [&](const QByteArray& message) { received = message; });
  ASSERT_TRUE(registration.listening());
  // Uses the same two names as the registration above, so the message goes to its socket.
  ASSERT_TRUE(SendWindowMessage("PXLremind", "PXLremind", "close"));
  EXPECT_TRUE(WaitFor([&] { return !received.isEmpty(); }));
  EXPECT_EQ("close", received.toStdString());
  unsetenv("TMPDIR");
}

}  // namespace
}  // namespace px
