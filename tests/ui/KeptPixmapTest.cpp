#include "ui/KeptPixmap.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

// A picture tall enough for the raster engine's threaded blend, with soft edges and a gradient.
QImage softPicture()
{
    QImage picture(40, 160, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient shade(0, 0, 0, 160);
    shade.setColorAt(0, QColor(20, 10, 0, 40));
    shade.setColorAt(1, QColor(200, 100, 0, 220));
    painter.setBrush(shade);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2.5, 2.5, 35, 155), 9, 9);
    return picture;
}

// What the painter shows of the picture drawn over a coloured canvas, smoothing on as painters begin.
QImage drawnOnCanvas(const QTransform& transform, const std::function<void(QPainter&)>& draw)
{
    QImage canvas(120, 220, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(QColor(250, 246, 244, 255));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setTransform(transform);
    draw(painter);
    EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    return canvas;
}

// Copied as a kept picture, a picture shows as the painter draws it, with every transform: whole
// pixels, a fraction of one, a scale.
TEST(KeptPixmapTest, AKeptPictureShowsAsThePainterDrawsIt)
{
    const QImage image = softPicture();
    const QPixmap pixmap = QPixmap::fromImage(image);
    const QTransform transforms[] = {QTransform(), QTransform::fromTranslate(7, 11),
                                     QTransform::fromTranslate(7.5, 11.25), QTransform::fromScale(1.5, 1.25)};
    for (const QTransform& transform : transforms) {
        const QPoint at(13, 17);
        const QImage expected = drawnOnCanvas(transform, [&](QPainter& painter) { painter.drawImage(at, image); });
        EXPECT_EQ(drawnOnCanvas(transform, [&](QPainter& painter) { drawKept(painter, at, image); }), expected)
            << transform.dx() << "," << transform.dy() << " x" << transform.m11();
        EXPECT_EQ(drawnOnCanvas(transform, [&](QPainter& painter) { drawKept(painter, at, pixmap); }), expected)
            << transform.dx() << "," << transform.dy() << " x" << transform.m11();
    }
}

} // namespace
} // namespace keldra
