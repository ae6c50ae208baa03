#include "settings/views/MenuBarIcons.h"

#include <QPainter>
#include <QPixmap>

namespace keldra {

namespace {

constexpr int side = 18;

// A ring with three bars of a sound wave; the recording icon adds a red dot in the corner.
QIcon draw(bool recording)
{
    QIcon icon;
    for (const int scale : {1, 2}) {
        QPixmap pixmap(side * scale, side * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor ink(0x80, 0x80, 0x80);
        painter.setPen(QPen(ink, 1.6));
        painter.drawEllipse(QRectF(1.5, 1.5, 15, 15));
        painter.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap));
        const qreal heights[] = {4, 8, 5};
        for (int bar = 0; bar < 3; ++bar) {
            const qreal x = 6 + bar * 3;
            painter.drawLine(QPointF(x, 9 - heights[bar] / 2), QPointF(x, 9 + heights[bar] / 2));
        }
        if (recording) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xFF, 0x3B, 0x30));
            painter.drawEllipse(QRectF(11, 11, 7, 7));
        }
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

const QIcon& MenuBarIcons::menuBarIcon()
{
    static const QIcon icon = draw(false);
    return icon;
}

const QIcon& MenuBarIcons::menuBarRecordingIcon()
{
    static const QIcon icon = draw(true);
    return icon;
}

QString MenuBarIcons::description(bool recording)
{
    return recording ? QStringLiteral("Keldra, recording") : QStringLiteral("Keldra");
}

} // namespace keldra
