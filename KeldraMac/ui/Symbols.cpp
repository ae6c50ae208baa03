#include "ui/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>
#include <numbers>

// The icons are compiled into this static library; its resources must be registered by hand.
static void registerSymbolResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(symbols);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace keldra::Symbols {

namespace {

const QString circleFill = QStringLiteral(".circle.fill");

QString resourcePath(const QString& name)
{
    registerSymbolResources();
    return QStringLiteral(":/symbols/%1.svg").arg(name);
}

QString baseOfCircleFill(const QString& name)
{
    return name.endsWith(circleFill) ? name.chopped(circleFill.size()) : QString();
}

QImage emptyLayer(const QPaintDevice& device)
{
    QImage layer(device.width(), device.height(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(device.devicePixelRatioF());
    layer.fill(Qt::transparent);
    return layer;
}

// The shape with every edge moved outwards by the distance, also by part of a pixel: per pixel,
// the greatest coverage of the shape and of its copies shifted that far in eight directions.
QImage thickened(const QImage& shape, qreal distance)
{
    const qreal shift = distance * shape.devicePixelRatio();
    const int width = shape.width();
    const int height = shape.height();
    const auto coverage = [&](int x, int y) {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0 : qreal(qAlpha(shape.pixel(x, y)));
    };
    const auto between = [&](qreal x, qreal y) {
        const int left = int(std::floor(x));
        const int top = int(std::floor(y));
        const qreal across = x - left;
        const qreal down = y - top;
        return (coverage(left, top) * (1 - across) + coverage(left + 1, top) * across) * (1 - down)
            + (coverage(left, top + 1) * (1 - across) + coverage(left + 1, top + 1) * across) * down;
    };
    QImage result = emptyLayer(shape);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            qreal most = coverage(x, y);
            for (int step = 0; step < 8; ++step) {
                const qreal angle = step * std::numbers::pi / 4;
                most = std::max(most, between(x - shift * std::cos(angle), y - shift * std::sin(angle)));
            }
            result.setPixel(x, y, qRgba(0, 0, 0, qRound(most)));
        }
    }
    return result;
}

// How far semibold moves a stroke's edges out beyond regular: strokes about a third thicker.
qreal weightGrowth(Symbols::Weight weight, qreal pointSize)
{
    return weight == Symbols::Weight::semibold ? pointSize / 96 : 0;
}

// The icon's own shape, recoloured: the set's icons are single-colour, so their alpha is the shape.
void drawGlyph(QPainter& painter, const QString& name, const QRectF& area, const QColor& color, qreal growth = 0)
{
    QSvgRenderer renderer(resourcePath(name));
    QImage layer = emptyLayer(*painter.device());
    QPainter drawing(&layer);
    renderer.render(&drawing, area);
    drawing.end();
    if (growth > 0)
        layer = thickened(layer, growth);
    QPainter glyph(&layer);
    glyph.setCompositionMode(QPainter::CompositionMode_SourceIn);
    glyph.fillRect(layer.rect(), color);
    glyph.end();
    painter.drawImage(QPointF(0, 0), layer);
}

} // namespace

bool exists(const QString& name)
{
    const QString base = baseOfCircleFill(name);
    return QFile::exists(resourcePath(base.isEmpty() ? name : base));
}

namespace {

QPixmap drawn(const QString& name, QSize pixels, const QRectF& whole, Weight weight, const QColor& color,
             qreal devicePixelRatio)
{
    QPixmap result(pixels.expandedTo(QSize(1, 1)));
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    if (!exists(name))
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal growth = weightGrowth(weight, whole.width());
    const QString base = baseOfCircleFill(name);
    if (base.isEmpty()) {
        drawGlyph(painter, name, whole, color, growth);
        return result;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(whole);
    const qreal inset = whole.width() * 0.22;
    drawGlyph(painter, base, whole.adjusted(inset, inset, -inset, -inset), Qt::white, growth);
    return result;
}

// Screens are built afresh on every tab switch and ask for the same few glyphs each time; parsing
// the SVG again would cost more than the rest of a screen's construction.
template <typename Draw>
QPixmap kept(const QString& key, Draw draw)
{
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = draw();
    QPixmapCache::insert(key, result);
    return result;
}

// Built by hand: formatting through arg() costs more than finding the pixmap.
QString keyOf(const QString& name, const QString& size, const QColor& color, qreal devicePixelRatio)
{
    return QStringLiteral("symbol:") + name + u':' + size + u':' + QString::number(quint64(color.rgba64()), 16) + u':'
        + QString::number(qRound(devicePixelRatio * 1000));
}

} // namespace

QPixmap pixmap(const QString& name, int pointSize, const QColor& color, qreal devicePixelRatio)
{
    return kept(keyOf(name, QString::number(pointSize), color, devicePixelRatio), [&] {
        const int pixels = qRound(pointSize * devicePixelRatio);
        return drawn(name, QSize(pixels, pixels), QRectF(0, 0, pointSize, pointSize), Weight::regular, color,
                     devicePixelRatio);
    });
}

QPixmap pixmap(const QString& name, const QRectF& area, Weight weight, const QColor& color, qreal devicePixelRatio)
{
    const QString size = QString::number(area.x()) + u',' + QString::number(area.y()) + u',' + QString::number(area.width())
        + (weight == Weight::semibold ? QStringLiteral(",semibold") : QString());
    return kept(keyOf(name, size, color, devicePixelRatio), [&] {
        const QSize pixels(int(std::ceil(area.right() * devicePixelRatio)), int(std::ceil(area.bottom() * devicePixelRatio)));
        return drawn(name, pixels, area, weight, color, devicePixelRatio);
    });
}

QIcon icon(const QString& name, int pointSize, const QColor& color)
{
    QIcon result;
    for (const qreal ratio : {1.0, 2.0})
        result.addPixmap(pixmap(name, pointSize, color, ratio));
    return result;
}

QPixmap turnedPixmap(const QString& name, int pointSize, const QColor& color, qreal degrees, qreal devicePixelRatio)
{
    const QPixmap glyph = pixmap(name, pointSize, color, devicePixelRatio);
    QPixmap canvas(glyph.size());
    canvas.setDevicePixelRatio(devicePixelRatio);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    const QPointF centre = QRectF(QPointF(), glyph.deviceIndependentSize()).center();
    painter.translate(centre);
    painter.rotate(degrees);
    painter.translate(-centre);
    painter.drawPixmap(QPointF(), glyph);
    painter.end();
    return canvas;
}

} // namespace keldra::Symbols
