#include "qt/single_instance.h"

#include <unistd.h>

#include <QLocalSocket>

namespace px {

QString WindowSocketName(const QString& windowClass, const QString& caption) {
  return QString("paxtrel-%1-%2-%3").arg(windowClass, caption).arg(getuid());
}

bool SendToWindow(const QString& name, const QByteArray& message) {
  QLocalSocket socket;
  socket.connectToServer(name);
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
