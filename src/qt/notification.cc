#include "qt/notification.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

namespace px {

bool NotifyDesktop(const QString& summary, const QString& body) {
  static const QString kService = "org.freedesktop.Notifications";
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr ||
      !bus.interface()->isServiceRegistered(kService).value()) {
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications",
                                                     kService, "Notify");
  // app name, replaces id, icon, summary, body, actions, hints, expiry (-1: the server's own)
  call << QString("Paxtrel") << uint(0) << QString("paxtrel") << summary << body << QStringList()
       << QVariantMap() << int(-1);
  return bus.send(call);
}

}  // namespace px
