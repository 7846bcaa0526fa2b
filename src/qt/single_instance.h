// One running main program per user: the window registers under the class and caption of the
// main window ("TitleBarWindow", "Paxtrel") as a local socket. A second start, the uninstaller
// or the reminder connect to it and send "show normal" or "close".
#pragma once
#include <QLocalServer>
#include <QString>
#include <functional>

namespace px {

// The socket for a window class and caption, per user and HOME: a full path in
// $XDG_RUNTIME_DIR (the temporary folder when there is none); see platform/window_message.h.
QString WindowSocketName(const QString& windowClass, const QString& caption);

// Sends `message` to the window registered under `name`; false when no such window runs.
bool SendToWindow(const QString& name, const QByteArray& message);

// Listens under `name` and calls `onMessage` for every message that arrives. A socket left
// behind by a program that died is taken over.
class WindowRegistration {
 public:
  WindowRegistration(const QString& name, std::function<void(const QByteArray&)> onMessage);
  bool listening() const { return server_.isListening(); }

 private:
  QLocalServer server_;
  std::function<void(const QByteArray&)> onMessage_;
};

constexpr char kShowNormalMessage[] = "show normal";
constexpr char kCloseMessage[] = "close";
// A second start with "/r" or "/s" (the reminder's Yes): the running window does it.
constexpr char kReceiveMessage[] = "receive";
constexpr char kSendMessage[] = "send";

}  // namespace px
