/*
 * Settles one reduce-motion flag from an override and the desktop's setting; both setters store
 * their value and leave it to update() to signal a real change.
 */
#include "ui/MotionPreference.h"

#include "platform/PortalSetting.h"

#include <QCoreApplication>

namespace keldra {

namespace {

const QString interfaceGroup = QStringLiteral("org.gnome.desktop.interface");
const QString animationsKey = QStringLiteral("enable-animations");

// The desktop turns animations off to reduce motion; a value that is not a Boolean states nothing.
std::optional<bool> reduceFromAnimations(const QVariant& value)
{
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return !value.toBool();
}

} // namespace

MotionPreference& MotionPreference::shared()
{
    // The application object is the parent and deletes this instance, so it must exist before the
    // first call, and the reference is good only for its lifetime.
    static auto* instance = new MotionPreference;
    return *instance;
}

MotionPreference::MotionPreference()
    : QObject(QCoreApplication::instance())
{
    auto* animations = new PortalSetting(interfaceGroup, animationsKey, this);
    connect(animations, &PortalSetting::valueChanged, this,
            [this](const QVariant& value) { setSystemPreference(reduceFromAnimations(value)); });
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

void MotionPreference::update()
{
    // The override wins, then the desktop, then false: an override of false beats a desktop that
    // asks for less motion, and with neither known the views animate.
    const bool reduce = override_.value_or(systemPreference_.value_or(false));
    if (reduce == reduceMotion_)
        return;
    reduceMotion_ = reduce;
    emit changed();
}

} // namespace keldra
