// The program PXL010 as a process: a second start brings the first window up and ends.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include "core/context.h"
#include "gui_support.h"
#include "qt/single_instance.h"

namespace px {
namespace {

TEST(ProgramGui, SecondStartShowsTheFirstWindowAndEndsWithZero) {
  GuiComputer gui;
  // The sockets of this test live in its own tree, away from a program the user runs.
  const QString runtime = QString::fromStdString(gui.computer.Path("tmp"));
  QDir().mkpath(runtime);
  qputenv("TMPDIR", runtime.toLocal8Bit());
  const QString name = WindowSocketName("TitleBarWindow", kProgramName);
  int shown = 0;
  WindowRegistration registration(name, [&](const QByteArray& message) {
    if (message == kShowNormalMessage) {
      ++shown;
      gui.window->ShowNormalAndRaise();
    }
  });
  ASSERT_TRUE(registration.listening());
  gui.Show();
  gui.window->showMinimized();

  QProcess second;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("TMPDIR", runtime);
  env.insert("HOME", QString::fromStdString(gui.computer.env.home));
  env.insert("XDG_CONFIG_HOME", QString::fromStdString(gui.computer.env.configHome));
  env.insert("XDG_DATA_HOME", QString::fromStdString(gui.computer.env.dataHome));
  env.insert("QT_QPA_PLATFORM", "offscreen");
  second.setProcessEnvironment(env);
  second.start(PAXTREL_PXL010, {});
  ASSERT_TRUE(second.waitForStarted(5000));
  // The first window answers from this event loop while the second process waits for it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(gui.window->isMinimized());
  qunsetenv("TMPDIR");
}

}  // namespace
}  // namespace px
