// PXL010: the desktop program. The main window over the engine of app/.
#include <QApplication>
#include <QStringList>

#include "app/computer.h"
#include "app/context.h"
#include "core/messages.h"
#include "qt/dialogs.h"
#include "qt/main_window.h"
#include "qt/pictures.h"
#include "qt/qt_desktop.h"
#include "qt/single_instance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  px::UseOneButtonLook();
  app.setApplicationName("Paxtrel");
  app.setWindowIcon(px::ProgramIcon());
  QStringList arguments = app.arguments();
  arguments.removeFirst();

  // A second start brings the first window up and ends; with "/r" or "/s" (the reminder's Yes)
  // the first window runs that command.
  const QString socket = px::WindowSocketName("TitleBarWindow", px::kProgramName);
  const int command =
      px::StartupCommand(arguments.isEmpty() ? "" : arguments.first().toStdString());
  const char* message = command == px::kCommandReceiveFiles ? px::kReceiveMessage
                        : command == px::kCommandSendFiles  ? px::kSendMessage
                                                            : px::kShowNormalMessage;
  if (px::SendToWindow(socket, message)) return 0;

  px::QtDesktop desktop;
  px::Computer computer;
  try {
    if (!px::OpenComputer(&desktop, &computer)) return 0;  // the message was shown
  } catch (const px::ProgramExit& exit) {
    // The user chose to end the program from a box of the start (a file that cannot be read).
    return exit.code;
  }

  px::MainWindow window(computer.ctx, arguments);
  desktop.Attach(&window);
  px::WindowRegistration registration(socket, [&window](const QByteArray& message) {
    if (message == px::kShowNormalMessage) window.ShowNormalAndRaise();
    if (message == px::kReceiveMessage) window.RunForSecondStart(px::kCommandReceiveFiles);
    if (message == px::kSendMessage) window.RunForSecondStart(px::kCommandSendFiles);
    if (message == px::kCloseMessage) window.close();
  });
  window.show();
  return app.exec();
}
