#include "ui/RoundedRectPixmap.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cstdlib>

namespace keldra {
namespace {

// The rectangle painted straight onto the page, as the views painted it before: a fill to the edge
// and an outline stroked over it, or one shape drawn with a pen and a brush.
void paintDirectly(QPainter& painter, const RoundedRectPixmap& shape)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(QPointF(0, 0), shape.size);
    if (!shape.fillsToEdge) {
        painter.setPen(shape.outline.isValid() ? QPen(shape.outline, 1) : QPen(Qt::NoPen));
        painter.setBrush(shape.fill);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), shape.radius, shape.radius);
        return;
    }
    QPainterPath area;
    area.addRoundedRect(bounds, shape.radius, shape.radius);
    painter.fillPath(area, shape.fill);
    if (shape.outline.isValid()) {
        QPainterPath outline;
        outline.addRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), shape.radius, shape.radius);
        painter.strokePath(outline, QPen(shape.outline, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    }
}

QImage page(qreal ratio, const std::function<void(QPainter&)>& paint)
{
    QImage image(QSize(140, 70) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(250, 246, 240));
    QPainter painter(&image);
    painter.translate(7, 5);
    paint(painter);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// A kept rectangle looks as one painted in place, the first time and when taken again, with and
// without its outline, filled to its edge or to its outline, on plain and doubled pixels, in opaque
// and translucent colours.
TEST(RoundedRectPixmapTest, LooksAsTheRectanglePaintedInPlace)
{
    const RoundedRectPixmap shapes[] = {
        {.size = QSizeF(120, 14), .radius = 4, .fill = QColor(225, 220, 214)},
        {.size = QSizeF(96.5, 40), .radius = 12, .fill = QColor(255, 255, 255), .outline = QColor(200, 190, 180)},
        {.size = QSizeF(60, 60), .radius = 8, .fill = QColor(20, 40, 200, 90), .outline = QColor(0, 0, 0, 60)},
        {.size = QSizeF(130, 44), .radius = 16, .fill = QColor(255, 253, 250), .outline = QColor(0, 0, 0, 20),
         .fillsToEdge = false},
        {.size = QSizeF(50, 30), .radius = 6, .fill = QColor(255, 255, 255, 120), .outline = QColor(184, 85, 32, 100),
         .fillsToEdge = false},
    };
    for (const qreal ratio : {1.0, 2.0}) {
        for (const RoundedRectPixmap& shape : shapes) {
            const QImage painted = page(ratio, [&](QPainter& painter) { paintDirectly(painter, shape); });
            for (int showing = 0; showing < 2; ++showing) {
                const QImage kept = page(ratio, [&](QPainter& painter) { shape.draw(painter); });
                // Up to the rounding of a kept pixel's premultiplied colour at the rim.
                EXPECT_LE(largestDifference(painted, kept), 2)
                    << shape.size.width() << "x" << shape.size.height() << " at " << ratio << "x";
            }
        }
    }
}

} // namespace
} // namespace keldra
