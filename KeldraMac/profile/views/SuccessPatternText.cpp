/*
 * Makes the text lines and small buttons that the success pattern views share, so their colours
 * and metrics are set in one place. Text goes through PaletteWidgets, while control() styles its
 * button itself and does so again after each appearance change. A style sheet holds fixed colour
 * strings, so it would otherwise keep the old appearance's colours.
 */
#include "profile/views/SuccessPatternText.h"

#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Labels.h"
#include "ui/Palette.h"

#include <QLabel>
#include <QPushButton>

namespace keldra::success_pattern_text {

namespace {

// HexArgb writes the alpha first, as #AARRGGBB, a form style sheets accept. The default name()
// would drop the alpha and turn a translucent palette colour opaque.
QString patternHex(const QColor& color)
{
    return color.name(QColor::HexArgb);
}

// Replaces the whole sheet from the current palette, so repeated calls do not pile up.
void styleControl(QPushButton& button, ButtonStyle style)
{
    const QString faint = patternHex(Palette::faintInk());
    switch (style) {
    case ButtonStyle::prominent:
        button.setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                            " border-radius: 5px; padding: 3px 10px }"
                                            " QPushButton:disabled { background: %2 }")
                                 .arg(patternHex(Palette::accent()), faint));
        break;
    case ButtonStyle::bordered:
        button.setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: 1px solid %1;"
                                            " border-radius: 5px; padding: 2px 10px; color: %2 }"
                                            " QPushButton:disabled { color: %3 }")
                                 .arg(patternHex(Palette::border()), patternHex(Palette::primaryText()), faint));
        break;
    case ButtonStyle::borderless:
        button.setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; padding: 2px 4px;"
                                            " color: %1 } QPushButton:disabled { color: %2 }")
                                 .arg(patternHex(Palette::accent()), faint));
        break;
    }
}

} // namespace

QColor failure()
{
    QColor red = Palette::red();
    // Scales the palette's own alpha instead of overwriting it: 1.0 becomes 0.8, and 0.5 would
    // become 0.4.
    red.setAlphaF(red.alphaF() * 0.8f);
    return red;
}

QLabel* line(const QString& objectName, const QString& text, const QFont& font, Role colour, QWidget* parent)
{
    return PaletteWidgets::paragraph(objectName, text, font, colour, parent);
}

QPushButton* control(const QString& objectName, const QString& title, ButtonStyle style, QWidget* parent)
{
    const QFont font = Fonts::system(11, style == ButtonStyle::prominent ? QFont::Medium : QFont::Normal);
    QPushButton* button = Labels::plainButton(objectName, title, font, parent);
    styleControl(*button, style);
    // The button is the connection's context, so the connection ends with it and the captured
    // pointer is not used afterwards.
    QObject::connect(&Appearance::shared(), &Appearance::changed, button,
                     [button, style] { styleControl(*button, style); });
    return button;
}

} // namespace keldra::success_pattern_text
