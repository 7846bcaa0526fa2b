#include "qt/single_instance.h"

#include <QLocalSocket>

#include "platform/window_message.h"

namespace px {

QString WindowSocketName(const QString& windowClass, const QString& caption) {
  // One place names the sockets, so that the terminal edition finds the same windows.
  return QString::fromStdString(WindowSocketPath(windowClass.toStdString(), caption.toStdString()));
}

bool SendToWindow(const QString& name, const QByteArray& message) {
  QLocalSocket socket;
  socket.connectToServer(name);
  // A socket file left by a program that died refuses at once.
  if (!socket.waitForConnected(1000)) return false;
  socket.write(message);
  socket.flush();
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

WindowRegistration::WindowRegistration(const QString& name,
                                       std::function<void(const QByteArray&)> onMessage)
    : onMessage_(std::move(onMessage)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  if (!server_.listen(name)) {
    // Nobody answered there (the caller asked first): a socket file of a program that died.
    QLocalServer::removeServer(name);
    server_.listen(name);
  }
  QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] {
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
      QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
        const QByteArray message = socket->readAll().trimmed();
        if (!message.isEmpty()) onMessage_(message);
      });
    }
  });
}

}  // namespace px
