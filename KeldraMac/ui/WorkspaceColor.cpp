/*
 * Reads a colour from hex text leniently, and paints a colour as a small round icon.
 */
#include "ui/WorkspaceColor.h"

#include "ui/Palette.h"

#include <QPainter>
#include <QPixmap>

namespace keldra {

QColor workspaceColor(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return Palette::faintInk();
    QStringView rest = QStringView(*text).trimmed();
    if (rest.startsWith(u'#'))
        rest = rest.mid(1);
    // Digits past the sixth shift the earlier ones out; the wrap keeps the low bits right.
    quint64 value = 0;
    for (const QChar c : rest) {
        const char16_t u = c.toLower().unicode();
        const int digit = u >= u'0' && u <= u'9' ? u - u'0' : u >= u'a' && u <= u'f' ? u - u'a' + 10 : -1;
        if (digit < 0)
            break;
        // "1A2B3C" ends as 0x1A2B3C, so red 26, green 43, blue 60. A short "F0" ends as 0x0000F0,
        // a blue of 240.
        value = (value << 4) | quint64(digit);
    }
    return QColor(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
}

QIcon workspaceDotImage(const QColor& color)
{
    QIcon icon;
    // Pixmaps of 12 and 24 pixels keep the dot sharp at pixel ratios 1 and 2.
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap dot(QSize(12, 12) * scale);
        dot.setDevicePixelRatio(scale);
        dot.fill(Qt::transparent);
        QPainter painter(&dot);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(QRectF(0, 0, 12, 12));
        // The painter ends before the icon copies the pixmap, so no painting is still open on it.
        painter.end();
        icon.addPixmap(dot);
    }
    return icon;
}

} // namespace keldra
