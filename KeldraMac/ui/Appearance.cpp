/*
 * Decides between dark and light from three sources and keeps the application palette in step. The
 * portal setting and the user's override both end in update(), which does nothing more unless the
 * resulting appearance differs. When it does, the palette is replaced first and changed() is
 * emitted after. An accent is laid over whichever palette is in use.
 */
#include "ui/Appearance.h"

#include "ui/Palette.h"

#include "platform/PortalSetting.h"

#include <QApplication>
#include <QStyle>

namespace keldra {

namespace {

const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal's colour scheme: 1 prefers dark, 2 prefers light, anything else states nothing.
std::optional<bool> darkFromColorScheme(const QVariant& value)
{
    // A value that is no number converts to 0 and so states nothing.
    switch (value.toUInt()) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return std::nullopt;
    }
}

bool isDarkPalette(const QPalette& palette)
{
    // Judged by the window background alone: lightness 127 is dark, 128 is light.
    return palette.color(QPalette::Window).lightness() < 128;
}

QPalette darkPalette()
{
    const Palette& colors = Palette::shared();
    const auto dark = [&](std::size_t entry) { return colors[entry].dark(); };
    QPalette palette;
    palette.setColor(QPalette::Window, dark(Palette::Entry::windowBackground));
    palette.setColor(QPalette::Base, dark(Palette::Entry::controlBackground));
    palette.setColor(QPalette::AlternateBase, dark(Palette::Entry::panelBackground));
    palette.setColor(QPalette::Button, dark(Palette::Entry::mutedSurface));
    palette.setColor(QPalette::WindowText, dark(Palette::Entry::primaryText));
    palette.setColor(QPalette::Text, dark(Palette::Entry::primaryText));
    palette.setColor(QPalette::ButtonText, dark(Palette::Entry::primaryText));
    palette.setColor(QPalette::PlaceholderText, dark(Palette::Entry::secondaryText));
    palette.setColor(QPalette::ToolTipBase, dark(Palette::Entry::mutedSurface));
    palette.setColor(QPalette::ToolTipText, dark(Palette::Entry::primaryText));
    palette.setColor(QPalette::Highlight, dark(Palette::Entry::selectionBlue));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::Link, dark(Palette::Entry::linkBlue));
    palette.setColor(QPalette::Mid, dark(Palette::Entry::listBorder));
    // Setting a role without a group writes it for all groups, so the disabled inks must come
    // after the lines above.
    palette.setColor(QPalette::Disabled, QPalette::Text, dark(Palette::Entry::faintInk));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, dark(Palette::Entry::faintInk));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, dark(Palette::Entry::faintInk));
    return palette;
}

} // namespace

Appearance& Appearance::shared()
{
    // Made on first use as a child of the application object. That first call also captures the
    // start palette, so it belongs before anything else replaces the palette.
    static auto* instance = new Appearance;
    return *instance;
}

Appearance::Appearance()
    : QObject(QCoreApplication::instance())
    , startPalette_(QGuiApplication::palette())
    , startPaletteIsDark_(isDarkPalette(startPalette_))
    , dark_(startPaletteIsDark_)
{
    auto* colorScheme = new PortalSetting(appearanceGroup, colorSchemeKey, this);
    connect(colorScheme, &PortalSetting::valueChanged, this,
            [this](const QVariant& value) { setSystemPreference(darkFromColorScheme(value)); });
}

bool Appearance::isDark() const
{
    return dark_;
}

void Appearance::setOverride(std::optional<bool> dark)
{
    // Compared before the assignment, and signalled after update(), so that listeners find the new
    // appearance already in place.
    const bool differs = override_ != dark;
    override_ = dark;
    update();
    if (differs)
        emit overrideChanged();
}

void Appearance::setSystemPreference(std::optional<bool> dark)
{
    systemPreference_ = dark;
    update();
}

void Appearance::update()
{
    // The override wins, then the desktop, then the start palette: with no override, a desktop
    // preferring dark and a light start, the result is dark; an override of false makes it light.
    const bool dark = override_.value_or(systemPreference_.value_or(startPaletteIsDark_));
    if (dark == dark_)
        return;
    // applyPalette() reads dark_, so it must be set first.
    dark_ = dark;
    applyPalette();
    emit changed();
}

void Appearance::setAccent(Color accent)
{
    accent_ = accent;
    applyPalette();
}

void Appearance::applyPalette()
{
    // Without a QApplication there is no widget style to ask for a palette.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    // Returning to the starting appearance restores the saved palette. The opposite one is built
    // here for dark, or taken from the style for light.
    QPalette palette =
        dark_ == startPaletteIsDark_ ? startPalette_ : (dark_ ? darkPalette() : QApplication::style()->standardPalette());
    // Applied last, since each base palette brings its own link colour.
    if (accent_)
        palette.setColor(QPalette::Link, accent_->resolve(dark_));
    QApplication::setPalette(palette);
}

} // namespace keldra
