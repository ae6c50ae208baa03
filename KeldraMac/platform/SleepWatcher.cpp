/*
 * Subscribes to logind's PrepareForSleep signal on a D-Bus connection and passes on just its false
 * form, as didWake.
 */
#include "platform/SleepWatcher.h"

namespace keldra {

SleepWatcher::SleepWatcher(QObject* parent)
    : SleepWatcher(QDBusConnection::systemBus(), parent)
{
}

SleepWatcher::SleepWatcher(QDBusConnection bus, QObject* parent)
    : QObject(parent)
{
    // A bus that is not connected, or a refused subscription, leaves watching_ false and raises no
    // error.
    watching_ = bus.isConnected()
        && bus.connect(QString(), QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
            QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
}

void SleepWatcher::prepareForSleep(bool sleeping)
{
    if (!sleeping)
        emit didWake();
}

} // namespace keldra
