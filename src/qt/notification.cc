#include "qt/notification.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>

namespace px {

namespace {

const QString kService = "org.freedesktop.Notifications";

// The program's picture beside it (an installation in a folder of its own), else the icon the
// package installs under its name.
QString IconOfProgram() {
  const QString beside = QCoreApplication::applicationDirPath() + "/paxtrel.png";
  return QFileInfo::exists(beside) ? QUrl::fromLocalFile(beside).toString() : "paxtrel";
}

}  // namespace

bool NotifyDesktop(const QString& summary, const QString& body, QDBusConnection bus) {
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  // Most notification servers start on their first call (bus activation): they are not
  // registered until then.
  if (!bus.interface()->isServiceRegistered(kService).value() &&
      !bus.interface()->activatableServiceNames().value().contains(kService)) {
    return false;
  }
  QDBusMessage call = QDBusMessage::createMethodCall(kService, "/org/freedesktop/Notifications",
                                                     kService, "Notify");
  QVariantMap hints;
  hints["desktop-entry"] = QString("paxtrel");
  hints["urgency"] = QVariant::fromValue(uchar(1));  // normal
  // app name, replaces id, icon, summary, body, actions, hints, expiry (-1: the server's own)
  call << QString("Paxtrel") << uint(0) << IconOfProgram() << summary << body << QStringList()
       << hints << int(-1);
  return bus.send(call);
}

}  // namespace px
