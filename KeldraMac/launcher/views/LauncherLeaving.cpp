/*
 * Fades out a still picture of a widget that has gone, optionally scaling it or closing the layout
 * room it held. The static helpers put the picture where the widget was and call start(), whose
 * steps write progress_; opacity() and scale() derive from it at every paint. shrinkToward() and
 * closeRoom() just set values those steps read, so they are called before start(). The widget
 * hides and deletes itself when progress reaches 1, so a caller must not count on its pointer
 * afterwards.
 */
#include "launcher/views/LauncherLeaving.h"

#include "launcher/views/LauncherMotion.h"
#include "ui/ScrollAwareAccessible.h"

#include <QAccessible>
#include <QBoxLayout>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

// A screen reader is told the picture is not shown: only what replaced it is there to be read.
class LeavingPictureAccessible : public ScrollAwareAccessible {
public:
    using ScrollAwareAccessible::ScrollAwareAccessible;

    QAccessible::State state() const override
    {
        QAccessible::State state = ScrollAwareAccessible::state();
        state.invisible = true;
        return state;
    }
};

// Qt offers a factory objects of other classes too; null leaves those to the other factories. The
// cast holds because the name has matched first.
QAccessibleInterface* leavingPictureAccessible(const QString& className, QObject* object)
{
    if (className != QLatin1String(LauncherLeaving::staticMetaObject.className()))
        return nullptr;
    return new LeavingPictureAccessible(static_cast<QWidget*>(object));
}

} // namespace

LauncherLeaving::LauncherLeaving(QPixmap picture, QWidget* parent)
    : QWidget(parent)
    , picture_(std::move(picture))
    , fullHeight_(int(std::lround(picture_.deviceIndependentSize().height())))
{
    // A function-local static, so the factory is installed once, with the first picture made.
    [[maybe_unused]] static const bool described = [] {
        QAccessible::installFactory(leavingPictureAccessible);
        return true;
    }();
    setObjectName(QStringLiteral("launcher-leaving"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void LauncherLeaving::start(const LauncherAnimation* animation, qreal fromOpacity, std::function<void()> stepped)
{
    fromOpacity_ = fromOpacity;
    LauncherMotion::run(*this, "launcher-leaving", animation, [this, stepped](qreal progress) {
        progress_ = progress;
        // With a full height of 56, progress 0.25 leaves 42. The clamp keeps a progress outside 0
        // to 1 from giving a negative or oversized height.
        if (closesRoom_)
            setFixedHeight(std::max(0, int(std::lround(fullHeight_ * (1 - std::clamp(progress, 0.0, 1.0))))));
        if (progress >= 1) {
            // Deletion is deferred because the lines below still use this object.
            hide();
            deleteLater();
        }
        update();
        if (stepped)
            stepped();
    });
}

void LauncherLeaving::shrinkToward(QPointF anchor, qreal fromScale, qreal toScale)
{
    anchor_ = anchor;
    fromScale_ = fromScale;
    toScale_ = toScale;
}

qreal LauncherLeaving::opacity() const
{
    return std::clamp(fromOpacity_ * (1 - progress_), 0.0, 1.0);
}

qreal LauncherLeaving::scale() const
{
    return fromScale_ + (toScale_ - fromScale_) * progress_;
}

void LauncherLeaving::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setOpacity(opacity());
    const qreal factor = scale();
    if (factor != 1) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The point at anchor_ stays still: with anchor 12 and factor 0.5, x = 112 lands at 62.
        painter.translate(anchor_);
        painter.scale(factor, factor);
        painter.translate(-anchor_);
    }
    painter.drawPixmap(0, 0, picture_);
}

QPixmap LauncherLeaving::pictureOf(QWidget& widget)
{
    // Not grab(): it fills the area with the window's background first.
    const qreal ratio = widget.devicePixelRatioF();
    QPixmap picture(widget.size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    widget.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

void LauncherLeaving::fadeOutReplaced(QWidget& view, const LauncherAnimation* animation)
{
    if (!animation || !view.parentWidget() || !view.isVisible())
        return;
    // The picture belongs to the view's parent, so it outlives the view.
    auto* leaving = new LauncherLeaving(pictureOf(view), view.parentWidget());
    leaving->setGeometry(view.geometry());
    leaving->show();
    leaving->start(animation);
}

void LauncherLeaving::fadeOutOfLayout(QWidget& bar, QPixmap picture, const LauncherAnimation* animation,
                                      std::function<void()> stepped)
{
    auto* box = bar.parentWidget() ? qobject_cast<QBoxLayout*>(bar.parentWidget()->layout()) : nullptr;
    const int index = box ? box->indexOf(&bar) : -1;
    if (!animation || index < 0 || picture.isNull())
        return;
    auto* leaving = new LauncherLeaving(std::move(picture), bar.parentWidget());
    leaving->closeRoom();
    // Full height from the start, so the layout does not jump before the first step.
    leaving->setFixedHeight(leaving->fullHeight_);
    box->insertWidget(index, leaving);
    leaving->show();
    leaving->start(animation, 1, std::move(stepped));
}

} // namespace keldra
