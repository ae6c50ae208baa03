#include "ui/LaunchLogo.h"

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QThreadPool>

#include <future>
#include <mutex>
#include <optional>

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

// The ratio of the screen the logo most likely shows on.
qreal screenPixelRatio()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->devicePixelRatio() : resolution;
}

// An image rather than a pixmap, so that any thread can draw it. Brought down to the screen's
// ratio here, as smoothly as a label would bring it down each time it paints.
QImage drawing(int width, qreal pixelRatio)
{
    registerArtworkResources();
    QSvgRenderer renderer(QStringLiteral(":/artwork/LaunchLogo.svg"));
    const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(1, 1) : QSizeF(renderer.defaultSize());
    const QSize size(width, qRound(width * natural.height() / natural.width()));
    QImage result(size * resolution, QImage::Format_ARGB32_Premultiplied);
    result.setDevicePixelRatio(resolution);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    if (qFuzzyCompare(pixelRatio, resolution))
        return result;
    QImage scaled = result.scaled((QSizeF(size) * pixelRatio).toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(pixelRatio);
    return scaled;
}

struct DrawnAhead {
    int width = 0;
    qreal pixelRatio = resolution;
    std::shared_future<QImage> image;
};

std::mutex drawnAheadMutex;
std::optional<DrawnAhead> drawnAhead;

std::optional<std::shared_future<QImage>> takeDrawnAhead(int width, qreal pixelRatio)
{
    const std::lock_guard lock(drawnAheadMutex);
    if (!drawnAhead || drawnAhead->width != width || !qFuzzyCompare(drawnAhead->pixelRatio, pixelRatio))
        return std::nullopt;
    auto image = std::move(drawnAhead->image);
    drawnAhead.reset();
    return image;
}

} // namespace

void drawAhead(int width)
{
    const qreal pixelRatio = screenPixelRatio();
    auto task = std::make_shared<std::packaged_task<QImage()>>([width, pixelRatio] { return drawing(width, pixelRatio); });
    {
        const std::lock_guard lock(drawnAheadMutex);
        drawnAhead = DrawnAhead{width, pixelRatio, task->get_future().share()};
    }
    QThreadPool::globalInstance()->start([task] { (*task)(); });
}

QPixmap pixmap(int width)
{
    const qreal pixelRatio = screenPixelRatio();
    const auto ahead = takeDrawnAhead(width, pixelRatio);
    return QPixmap::fromImage(ahead ? ahead->get() : drawing(width, pixelRatio));
}

QLabel* label(int width, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(pixmap(width));
    return label;
}

} // namespace keldra::LaunchLogo
