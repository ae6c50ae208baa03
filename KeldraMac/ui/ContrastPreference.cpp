/*
 * Folds two optional desktop answers into one flag. Portal values are decoded to true, false or no
 * answer, kept by the two setters, and update() recomputes the flag after either one, emitting
 * changed() only when it flips.
 */
#include "ui/ContrastPreference.h"

#include "platform/PortalSetting.h"

#include <QCoreApplication>

namespace keldra {

namespace {

std::optional<bool> boolean(const QVariant& value)
{
    // Another type counts as no answer, since toBool() alone would also convert numbers and
    // strings.
    if (value.userType() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace

std::optional<bool> ContrastPreference::higherFromContrast(const QVariant& value)
{
    const int type = value.userType();
    // Checked before the conversion because toLongLong() would read the text "1" as a number too.
    if (type != QMetaType::UInt && type != QMetaType::Int)
        return std::nullopt;
    const qint64 contrast = value.toLongLong();
    if (contrast != 0 && contrast != 1)
        return std::nullopt;
    return contrast == 1;
}

ContrastPreference& ContrastPreference::shared()
{
    // Parented to the application object, so the first call must come after that exists.
    static auto* instance = new ContrastPreference;
    return *instance;
}

ContrastPreference::ContrastPreference()
    : QObject(QCoreApplication::instance())
{
    auto* contrast = new PortalSetting(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("contrast"), this);
    connect(contrast, &PortalSetting::valueChanged, this,
            [this](const QVariant& value) { setAppearanceContrast(higherFromContrast(value)); });
    auto* highContrast =
        new PortalSetting(QStringLiteral("org.gnome.desktop.a11y.interface"), QStringLiteral("high-contrast"), this);
    connect(highContrast, &PortalSetting::valueChanged, this,
            [this](const QVariant& value) { setHighContrast(boolean(value)); });
}

void ContrastPreference::setAppearanceContrast(std::optional<bool> higher)
{
    appearanceContrast_ = higher;
    update();
}

void ContrastPreference::setHighContrast(std::optional<bool> high)
{
    highContrast_ = high;
    update();
}

void ContrastPreference::update()
{
    // No answer counts as false, so a contrast of 0 does not override a high-contrast of true.
    const bool increased = appearanceContrast_.value_or(false) || highContrast_.value_or(false);
    if (increased == increased_)
        return;
    increased_ = increased;
    emit changed();
}

} // namespace keldra
