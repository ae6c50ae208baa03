#include "ui/Appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace keldra {

Appearance& Appearance::shared()
{
    static auto* instance = new Appearance;
    return *instance;
}

Appearance::Appearance()
    : QObject(QGuiApplication::instance())
    , dark_(systemIsDark())
{
    if (auto* app = QGuiApplication::instance())
        app->installEventFilter(this);
}

bool Appearance::isDark() const
{
    return dark_;
}

void Appearance::setOverride(std::optional<bool> dark)
{
    override_ = dark;
    update();
}

bool Appearance::systemIsDark() const
{
    return QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
}

bool Appearance::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == QGuiApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        update();
    return QObject::eventFilter(watched, event);
}

void Appearance::update()
{
    const bool dark = override_.value_or(systemIsDark());
    if (dark == dark_)
        return;
    dark_ = dark;
    emit changed();
}

} // namespace keldra
