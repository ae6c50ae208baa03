/*
 * Turns the bytes of an image output into a widget that paints it, scaled down to fit. make() goes
 * by the leading bytes to the raster reader, or else to the SVG renderer, and creates a view only
 * for an image that could be read and has a size. Either raster_ or vector_ is then set, not both.
 * The layout's height and the painted rectangle both come from fitted(), so the space reserved
 * matches what is drawn.
 */
#include "notebooks/views/OutputImageView.h"

#include "ui/SafeSvg.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// The raster format by its leading bytes; empty for anything else. Reading by the declared
// format alone keeps other decoders (the SVG plugin, which follows links) away from the bytes.
QByteArray rasterFormat(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG\r\n\x1a\n"))
        return "png";
    if (bytes.startsWith("\xff\xd8\xff"))
        return "jpeg";
    return {};
}

QImage readRaster(const QByteArray& bytes, const QByteArray& format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    // Both kinds of detection are off so that the given format alone selects the decoder; bytes
    // that don't decode as it give a null image.
    reader.setAutoDetectImageFormat(false);
    reader.setDecideFormatFromContent(false);
    return reader.read();
}

std::unique_ptr<QSvgRenderer> readVector(const QByteArray& bytes)
{
    if (!bytes.contains("<svg"))
        return nullptr;
    auto renderer = std::make_unique<QSvgRenderer>();
    if (!renderer->load(svgWithoutOutsideReferences(QString::fromUtf8(bytes)).toUtf8()) || !renderer->isValid())
        return nullptr;
    return renderer;
}

} // namespace

OutputImageView::OutputImageView(QImage raster, std::unique_ptr<QSvgRenderer> vector, QSize natural, QWidget* parent)
    : QWidget(parent), raster_(std::move(raster)), vector_(std::move(vector)), natural_(natural)
{
    setObjectName(QStringLiteral("imageOutput"));
    setAccessibleName(tr("Image output"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

OutputImageView::~OutputImageView() = default;

OutputImageView* OutputImageView::make(const QByteArray& bytes, QWidget* parent)
{
    if (const QByteArray format = rasterFormat(bytes); !format.isEmpty()) {
        QImage image = readRaster(bytes, format);
        // Bytes that start like a raster image but fail to decode end here and are not tried as
        // SVG.
        if (image.isNull())
            return nullptr;
        const QSize natural = image.size();
        return new OutputImageView(std::move(image), nullptr, natural, parent);
    }
    std::unique_ptr<QSvgRenderer> vector = readVector(bytes);
    if (!vector)
        return nullptr;
    QSize natural = vector->defaultSize();
    // Without a usable default size the view box gives the size, rounded to whole points; if that
    // is empty too there is nothing to scale, and no view is made.
    if (natural.isEmpty())
        natural = vector->viewBoxF().size().toSize();
    if (natural.isEmpty())
        return nullptr;
    return new OutputImageView({}, std::move(vector), natural, parent);
}

// For 1520 by 800 in 1000 points, widest is 760 and the scale is min(0.5, 0.65, 1.0), giving 760
// by 400. The 1.0 stops small images from being enlarged, and the empty check keeps the divisions
// off zero.
QSize OutputImageView::fitted(QSize natural, int availableWidth)
{
    if (natural.isEmpty())
        return {0, 0};
    const qreal widest = std::min<qreal>({qreal(natural.width()), maximumWidth, qreal(std::max(0, availableWidth))});
    const qreal scale = std::min({widest / natural.width(), maximumHeight / natural.height(), 1.0});
    return {int(std::floor(natural.width() * scale)), int(std::floor(natural.height() * scale))};
}

QSize OutputImageView::drawnSize(int availableWidth) const
{
    return fitted(natural_, availableWidth);
}

int OutputImageView::heightForWidth(int width) const
{
    return drawnSize(width).height();
}

QSize OutputImageView::sizeHint() const
{
    return drawnSize(int(maximumWidth));
}

QSize OutputImageView::minimumSizeHint() const
{
    return {0, 0};
}

void OutputImageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect target(QPoint(0, 0), drawnSize(width()));
    if (vector_)
        vector_->render(&painter, target);
    else
        painter.drawImage(target, raster_);
}

} // namespace keldra
