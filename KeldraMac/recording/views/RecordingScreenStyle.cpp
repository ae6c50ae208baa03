#include "recording/views/RecordingScreenStyle.h"

#include "ui/Labels.h"
#include "ui/SystemColors.h"

#include <QPushButton>

namespace keldra::recording_style {

Color screenBackground() { return Color::adaptive(Color::fromHex(0xFFFFFF), 0x1C1917); }
Color selectedTabBackground() { return Color::adaptive(Color::fromHex(0xFFFFFF), 0x292522); }
Color track() { return Color::adaptive(Color::fromHex(0xF5F0EC), 0x2F2A26); }
Color accent() { return Color::adaptive(Color::fromHex(0xB85520), 0xD0652A); }
Color border() { return Color::adaptive(Color::fromHex(0xE0D0C7), 0x3B3430); }
Color notesHeaderDivider() { return Color::adaptive(Color::fromHex(0xE5E5E5), 0x39332F); }
Color toolbarDivider() { return Color::adaptive(Color::fromHex(0xE5E5E5), 0x37312D); }
Color tertiaryText() { return Color::adaptive(Color::fromHex(0xA3A3A3), 0x8C847E); }
Color secondaryText() { return Color::adaptive(Color::fromHex(0x737373), 0xA39B95); }
Color pauseText() { return Color::adaptive(Color::fromHex(0x525252), 0xBEB6B0); }
Color bannerText() { return Color::adaptive(Color::fromHex(0x404040), 0xD3CCC6); }
Color headingInk() { return Color::adaptive(Color::fromHex(0x344A40), 0xA9CDBA); }
Color warningBackground() { return Color::adaptive(Color::fromHex(0xFFF7ED), 0xF97316, 0.12); }
Color systemRed() { return SystemColors::red(); }

void stylePlainButton(QPushButton& button, const QColor& text, const QColor& fill, const QColor& outline, int radius,
                      int horizontalPadding, int verticalPadding)
{
    const auto rgba = [](const QColor& color) {
        return QStringLiteral("rgba(%1,%2,%3,%4)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alphaF());
    };
    button.setStyleSheet(QStringLiteral("QPushButton { color: %1; background: %2; border: %3; border-radius: %4px;"
                                        " padding: %5px %6px; }")
                             .arg(rgba(text), fill.alpha() ? rgba(fill) : QStringLiteral("transparent"),
                                  outline.alpha() ? QStringLiteral("1px solid ") + rgba(outline) : QStringLiteral("none"))
                             .arg(radius)
                             .arg(verticalPadding)
                             .arg(horizontalPadding));
}

QPushButton* plainButton(const QString& objectName, const QString& title, const QFont& font, QWidget* parent)
{
    return Labels::plainButton(objectName, title, font, parent);
}

} // namespace keldra::recording_style
