/*
 * Asks the desktop's portal for one setting over the session bus and reports the first answer and
 * later changes alike through valueChanged. The constructor starts both in read(), which
 * subscribes and then sends an asynchronous Read. The answer arrives through the event loop, so
 * the creator can still connect to valueChanged after construction.
 */
#include "PortalSetting.h"

#include "platform/BusNameOwner.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace keldra {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");

} // namespace

PortalSetting::PortalSetting(QString group, QString key, QObject* parent)
    : QObject(parent), group_(std::move(group)), key_(std::move(key))
{
    read();
}

QVariant PortalSetting::unwrap(const QVariant& value)
{
    QVariant inner = value;
    // Wrappers can be nested, as when Read answers with a variant inside a variant, so they are
    // peeled until a plain value is left.
    while (inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    return inner;
}

void PortalSetting::read()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The change arrives as the whole message: a slot with typed arguments never got connected. Any
    // sender's is heard, and only the portal's counted (BusNameOwner says why).
    portal_ = new BusNameOwner(portalService, bus, this);
    // Subscribed before Read goes out, so a change made while the answer is on its way is still
    // heard.
    bus.connect(QString(), portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(settingChanged(QDBusMessage)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << group_ << key_;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        // An error reply, as when no portal runs, ends here without a signal.
        if (reply.isValid())
            emit valueChanged(unwrap(QVariant::fromValue(reply.value())));
    });
}

void PortalSetting::settingChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // The count is checked before the arguments are indexed: group, key, then the new value.
    if (portal_->sent(message) && arguments.size() == 3 && arguments[0].toString() == group_ && arguments[1].toString() == key_)
        emit valueChanged(unwrap(arguments[2]));
}

} // namespace keldra
