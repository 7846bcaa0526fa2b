// PXL_remind: the start-up and shut-down reminder. A windowless program that the desktop starts
// at log-on (autostart entry); it asks through the desktop program's message boxes and follows
// the session through Qt's session management. Other programs find it, to close it, through the
// local socket of its window class and caption "PXLremind".
#include <QApplication>
#include <QSessionManager>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "app/reminder.h"
#include "platform/environment.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "qt/dialogs.h"
#include "qt/qt_desktop.h"
#include "qt/single_instance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  px::UseOneButtonLook();
  app.setApplicationName("PXLremind");
  // Its boxes are its only windows: closing one must not end the program.
  app.setQuitOnLastWindowClosed(false);
  px::IgnoreChildExits();

  // One reminder per user: a second start (the session's and the user's own) would ask twice.
  const QString socket = px::WindowSocketName("PXLremind", "PXLremind");
  if (px::SendToWindow(socket, "")) return 0;
  px::WindowRegistration registration(socket, [](const QByteArray& message) {
    if (message == px::kCloseMessage) QCoreApplication::quit();
  });

  px::QtDesktop desktop;
  px::UserInterface ui;
  ui.desktop = &desktop;
  px::Reminder reminder;
  reminder.ports.ui = &ui;
  std::unique_ptr<px::Registry> registry = px::MakeFileRegistry(px::ReadEnvironment());
  reminder.ports.registry = registry.get();
  reminder.ports.startProgram = [](const std::string& program, const std::string& switchText) {
    px::StartProgram(program, {switchText});  // a failure is not reported
  };
  reminder.ports.postStartForSending = [&reminder] {
    QTimer::singleShot(0, [&reminder] { px::OnStartForSending(reminder); });
  };

  // The session asks whether it may end. Refusing is cancelling it, after which it goes on: the
  // report that it is not ending follows at once.
  QObject::connect(&app, &QGuiApplication::commitDataRequest,
                   [&reminder](QSessionManager& manager) {
                     bool interacting = false;
                     reminder.ports.mayAsk = [&manager, &interacting] {
                       return interacting = manager.allowsInteraction();
                     };
                     const bool mayEnd = px::OnQueryEndSession(reminder);
                     reminder.ports.mayAsk = nullptr;
                     if (mayEnd) {
                       if (interacting) manager.release();
                       return;
                     }
                     // Qt ends the interaction itself, telling the session it was cancelled.
                     manager.cancel();
                     px::OnEndSession(reminder, false);
                   });

  QStringList arguments = app.arguments();
  arguments.removeFirst();
  if (px::AsksAtStartUp(arguments.join(' ').toStdString()))
    QTimer::singleShot(0, [&reminder] { px::OnStartUp(reminder); });
  return app.exec();
}
