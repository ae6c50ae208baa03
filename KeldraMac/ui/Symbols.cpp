#include "ui/Symbols.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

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

// The icon's own shape, recoloured: the set's icons are single-colour, so their alpha is the shape.
void drawGlyph(QPainter& painter, const QString& name, const QRectF& area, const QColor& color)
{
    QSvgRenderer renderer(resourcePath(name));
    QImage layer(painter.device()->width(), painter.device()->height(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(painter.device()->devicePixelRatioF());
    layer.fill(Qt::transparent);
    QPainter glyph(&layer);
    renderer.render(&glyph, area);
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

QPixmap drawn(const QString& name, int pointSize, const QColor& color, qreal devicePixelRatio)
{
    const int pixels = qMax(1, qRound(pointSize * devicePixelRatio));
    QPixmap result(pixels, pixels);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    if (!exists(name))
        return result;
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF whole(0, 0, pointSize, pointSize);
    const QString base = baseOfCircleFill(name);
    if (base.isEmpty()) {
        drawGlyph(painter, name, whole, color);
        return result;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(whole);
    const qreal inset = pointSize * 0.22;
    drawGlyph(painter, base, whole.adjusted(inset, inset, -inset, -inset), Qt::white);
    return result;
}

} // namespace

// Screens are built afresh on every tab switch and ask for the same few glyphs each time; parsing
// the SVG again would cost more than the rest of a screen's construction.
QPixmap pixmap(const QString& name, int pointSize, const QColor& color, qreal devicePixelRatio)
{
    // Built by hand: formatting through arg() costs more than finding the pixmap.
    const QString key = QStringLiteral("symbol:") + name + u':' + QString::number(pointSize) + u':'
        + QString::number(quint64(color.rgba64()), 16) + u':' + QString::number(qRound(devicePixelRatio * 1000));
    QPixmap result;
    if (QPixmapCache::find(key, &result))
        return result;
    result = drawn(name, pointSize, color, devicePixelRatio);
    QPixmapCache::insert(key, result);
    return result;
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
