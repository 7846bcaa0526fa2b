// A desktop notification (freedesktop Notifications over D-Bus): how the program tells a user
// who is looking at another window that long work has ended.
#pragma once
#include <QDBusConnection>
#include <QString>

namespace px {

// Sends the notification on `bus` without waiting for an answer; false when no notification
// service is running there or can be started by the bus (nothing is shown then).
bool NotifyDesktop(const QString& summary, const QString& body,
                   QDBusConnection bus = QDBusConnection::sessionBus());

}  // namespace px
