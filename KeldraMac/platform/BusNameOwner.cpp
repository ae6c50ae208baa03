#include "platform/BusNameOwner.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>

namespace keldra {

BusNameOwner::BusNameOwner(QString name, QDBusConnection bus, QObject* parent) : QObject(parent)
{
    if (!bus.isConnected())
        return;
    // The watch's match goes to the bus before the question, so no change after the answer is missed;
    // the bus answers and reports in order, so whichever arrives last is the present owner.
    auto* watcher = new QDBusServiceWatcher(name, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) {
                owner_ = newOwner;
                emit ownerChanged(newOwner);
            });
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                      QStringLiteral("/org/freedesktop/DBus"),
                                                      QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    ask << name;
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(ask), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QString> reply = *call;
        if (reply.isValid())
            owner_ = reply.value();
    });
}

bool BusNameOwner::sent(const QDBusMessage& message) const
{
    return !owner_.isEmpty() && message.service() == owner_;
}

} // namespace keldra
