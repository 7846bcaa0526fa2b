// uninst010: the desktop uninstaller. The title window over the uninstall steps of
// app/uninstall.h, with the desktop program's message boxes.
#include <QApplication>
#include <QScreen>

#include "app/uninstall.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "qt/dialogs.h"
#include "qt/qt_desktop.h"
#include "qt/title_window.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  px::UseOneButtonLook();
  app.setApplicationName("Paxtrel");
  px::QtDesktop desktop;
  px::Context ctx;
  ctx.ui.desktop = &desktop;
  ctx.env = px::ReadEnvironment();
  std::unique_ptr<px::FileSystem> files = px::MakePosixFileSystem(px::DriveMap{}, ctx.env);
  ctx.files = files.get();
  std::unique_ptr<px::Registry> registry = px::MakeFileRegistry(ctx.env);
  ctx.registry = registry.get();

  px::TitleWindow window([&ctx](const std::function<void(int)>& showProgress) {
    px::UninstallSteps steps;
    steps.showProgress = showProgress;
    px::RunUninstall(ctx, steps);
  });
  // Maximised; without a window manager to maximise it, it takes the screen itself.
  if (QScreen* screen = QGuiApplication::primaryScreen())
    window.setGeometry(screen->availableGeometry());
  window.showMaximized();
  return app.exec();
}
