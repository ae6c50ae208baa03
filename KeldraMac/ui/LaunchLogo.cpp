#include "ui/LaunchLogo.h"

#include <QLabel>
#include <QPainter>
#include <QSvgRenderer>

// The artwork is compiled into the views' static library; its resources must be registered by hand.
static void registerArtworkResources()
{
    static const bool registered = [] {
        Q_INIT_RESOURCE(artwork);
        return true;
    }();
    Q_UNUSED(registered);
}

namespace keldra::LaunchLogo {

namespace {

constexpr qreal resolution = 2.0;

} // namespace

QPixmap pixmap(int width)
{
    registerArtworkResources();
    QSvgRenderer renderer(QStringLiteral(":/artwork/LaunchLogo.svg"));
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(1, 1) : QSizeF(renderer.defaultSize());
    const QSize size(width, qRound(width * natural.height() / natural.width()));
    QPixmap result(size * resolution);
    result.setDevicePixelRatio(resolution);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return result;
}

QLabel* label(int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap(width));
    return label;
}

} // namespace keldra::LaunchLogo
