#include "ui/MotionPreference.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace keldra {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The desktop turns animations off to reduce motion; a value that is not a Boolean states nothing.
std::optional<bool> reduceFromAnimations(const QVariant& value)
{
    QVariant inner = value;
    while (inner.userType() == qMetaTypeId<QDBusVariant>())
        inner = inner.value<QDBusVariant>().variant();
    if (inner.userType() != QMetaType::Bool)
        return std::nullopt;
    return !inner.toBool();
}

} // namespace

MotionPreference& MotionPreference::shared()
{
    static auto* instance = new MotionPreference;
    return *instance;
}

MotionPreference::MotionPreference()
    : QObject(QCoreApplication::instance())
{
    readPortal();
}

void MotionPreference::setOverride(std::optional<bool> reduceMotion)
{
    override_ = reduceMotion;
    update();
}

void MotionPreference::setSystemPreference(std::optional<bool> reduceMotion)
{
    systemPreference_ = reduceMotion;
    update();
}

void MotionPreference::readPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
        SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage read = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, QStringLiteral("Read"));
    read << interfaceGroup << animationsKey;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *call;
        if (reply.isValid())
            setSystemPreference(reduceFromAnimations(QVariant::fromValue(reply.value())));
    });
}

void MotionPreference::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group == interfaceGroup && key == animationsKey)
        setSystemPreference(reduceFromAnimations(value.variant()));
}

void MotionPreference::update()
{
    const bool reduce = override_.value_or(systemPreference_.value_or(false));
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    emit changed();
}

} // namespace keldra
