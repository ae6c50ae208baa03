#include "logging/views/DebugStyle.h"

#include "ui/Appearance.h"

#include <QFontDatabase>
#include <QLabel>

namespace keldra::DebugStyle {

QColor adaptive(QRgb light, QRgb dark)
{
    return QColor(Appearance::shared().isDark() ? dark : light);
}

QColor mutedText()
{
    return adaptive(0xA3A3A3, 0x8C847E);
}

QColor dimText()
{
    return adaptive(0x525252, 0xBEB6B0);
}

QColor valueColour()
{
    return adaptive(0x404040, 0xD3CCC6);
}

QFont monospaced(int pointSize, bool semibold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize);
    if (semibold)
        font.setWeight(QFont::DemiBold);
    return font;
}

QLabel* textLabel(const QString& text, const QFont& font, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1").arg(color.name()));
    return label;
}

} // namespace keldra::DebugStyle
