// The program PXL010 as a process: a second start brings the first window up and ends.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>
#include <cstring>

#include "app/context.h"
#include "gui_support.h"
#include "qt/single_instance.h"

namespace px {
namespace {

TEST(ProgramGui, SecondStartShowsTheFirstWindowAndEndsWithZero) {
  GuiComputer gui;
  // The sockets of this test live in its own tree, away from a program the user runs.
  const QString runtime = QString::fromStdString(gui.computer.Path("tmp"));
  QDir().mkpath(runtime);
  const QByteArray home = qgetenv("HOME");
  const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  qputenv("HOME", gui.computer.env.home.c_str());
  const QString name = WindowSocketName("TitleBarWindow", kProgramName);
  qputenv("HOME", home);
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
  env.insert("XDG_RUNTIME_DIR", runtime);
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
  qputenv("XDG_RUNTIME_DIR", runtimeBefore);
}

// The socket of a window: in the session's runtime folder, one per HOME; a socket file left by a
// program that died neither answers nor keeps a new window from registering.
TEST(ProgramGui, WindowSocketsBelongToTheSessionAndHomeAndADeadOneNeverBlocks) {
  GuiComputer gui;
  const QString runtime = QString::fromStdString(gui.computer.Path("runtime"));
  QDir().mkpath(runtime);
  const QByteArray home = qgetenv("HOME");
  const QByteArray runtimeBefore = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  qputenv("HOME", "/home/ann");
  const QString ann = WindowSocketName("TitleBarWindow", kProgramName);
  qputenv("HOME", "/home/ann/");
  const QString annAgain = WindowSocketName("TitleBarWindow", kProgramName);
  qputenv("HOME", "/srv/test-home");
  const QString other = WindowSocketName("TitleBarWindow", kProgramName);
  qputenv("HOME", home);
  qputenv("XDG_RUNTIME_DIR", runtimeBefore);
  EXPECT_TRUE(ann.startsWith(runtime + "/paxtrel-TitleBarWindow-")) << ann.toStdString();
  EXPECT_EQ(ann, annAgain);
  EXPECT_NE(ann, other);

  // A socket file nobody listens on, as a killed program leaves it.
  const std::string path = ann.toStdString();
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  memcpy(address.sun_path, path.c_str(), path.size());
  ASSERT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address));
  close(fd);
  ASSERT_TRUE(QFileInfo::exists(ann));
  EXPECT_FALSE(SendToWindow(ann, kShowNormalMessage));
  int messages = 0;
  WindowRegistration registration(ann, [&](const QByteArray&) { ++messages; });
  EXPECT_TRUE(registration.listening());
  EXPECT_TRUE(SendToWindow(ann, kShowNormalMessage));
  EXPECT_TRUE(QTest::qWaitFor([&] { return messages == 1; }, 5000));
  EXPECT_FALSE(SendToWindow(other, kShowNormalMessage));
}

}  // namespace
}  // namespace px
