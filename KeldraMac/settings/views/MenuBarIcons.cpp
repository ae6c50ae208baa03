/*
 * Draws the menu-bar pictures with painter paths and wraps them in icons that render on demand.
 * Each accessor keeps one static icon whose deferred engine calls makeIcon, which reads the
 * application palette and draws the picture at two scales. The drawing itself takes scale and ink
 * as arguments and keeps no state.
 */
#include "settings/views/MenuBarIcons.h"

#include "ui/DeferredIconEngine.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace keldra {

namespace {

constexpr int side = 18;

QRectF circleIn(qreal x, qreal y, qreal squareSide)
{
    return QRectF(x, y, squareSide, squareSide);
}

QIcon makeIcon(bool recording)
{
    // Drawn once per process, when the tray first asks, in the colour tray menus use for their text.
    const QColor ink = QGuiApplication::palette().color(QPalette::WindowText);
    QIcon icon;
    // Gives pixmaps of 18 and 36 pixels a side, so normal and double-density screens each get a
    // sharp one.
    for (const int scale : {1, 2})
        icon.addPixmap(QPixmap::fromImage(MenuBarIcons::drawMenuBarIcon(recording, scale, ink)));
    icon.setIsMask(true);
    return icon;
}

QIcon deferredIcon(bool recording)
{
    QIcon icon = DeferredIconEngine::icon([recording] { return makeIcon(recording); });
    // The mask flag belongs to the QIcon object, so the one set in makeIcon does not reach this
    // outer icon.
    icon.setIsMask(true);
    return icon;
}

} // namespace

QImage MenuBarIcons::drawMenuBarIcon(bool recording, int scale, const QColor& ink)
{
    QImage image(side * scale, side * scale, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so the drawing below works in 18 by 18 points at every scale.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Points with the origin at the bottom-left corner and y upwards.
    painter.translate(0, side);
    // With the shift above, a point (x, y) lands at (x, 18 - y): the chin at (9, 1.4) is drawn
    // 16.6 points from the top.
    painter.scale(1, -1);

    QPainterPath head;
    // Makes the circles added inside the outline count as holes.
    head.setFillRule(Qt::OddEvenFill);
    head.moveTo(2, 16.5);
    for (const QPointF point : {QPointF(6.4, 13), QPointF(11.6, 13), QPointF(16, 16.5), QPointF(16.6, 9.4),
                                QPointF(9, 1.4), QPointF(1.4, 9.4)})
        head.lineTo(point);
    head.closeSubpath();
    // These are lower-left corners of the circles' squares: the eyes span 5.1 to 7.3 and 10.7 to
    // 12.9, symmetrical about x = 9.
    for (const QPointF corner : {QPointF(5.1, 7.5), QPointF(10.7, 7.5), QPointF(7.9, 2.9)})
        head.addEllipse(circleIn(corner.x(), corner.y(), 2.2));
    painter.fillPath(head, ink);

    if (recording) {
        constexpr qreal ring = 1.2;
        // Erases a disc 1.2 points wider than the dot on each side, leaving a transparent gap
        // between dot and head. The brush colour has no effect in this mode.
        painter.setCompositionMode(QPainter::CompositionMode_Clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(circleIn(11 - ring, 0.5 - ring, 6 + 2 * ring));
        // Without this the dot would be erased as well.
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.setBrush(ink);
        painter.drawEllipse(circleIn(11, 0.5, 6));
    }
    return image;
}

const QIcon& MenuBarIcons::menuBarIdleIcon()
{
    static const QIcon icon = deferredIcon(false);
    return icon;
}

const QIcon& MenuBarIcons::menuBarRecordingIcon()
{
    static const QIcon icon = deferredIcon(true);
    return icon;
}

QString MenuBarIcons::description(bool recording)
{
    return recording ? QStringLiteral("Keldra, recording") : QStringLiteral("Keldra");
}

} // namespace keldra
