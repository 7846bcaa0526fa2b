// A desktop notification (freedesktop Notifications over D-Bus): how the program tells a user
// who is looking at another window that long work has ended.
#pragma once
#include <QString>

namespace px {

// Work that ran at least this long is worth a notification when it ends.
constexpr long long kNotifyAfterMilliseconds = 30'000;

// Sends the notification without waiting for an answer; false when no notification service
// is on the session bus (nothing is shown then).
bool NotifyDesktop(const QString& summary, const QString& body);

}  // namespace px
