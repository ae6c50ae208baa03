/*
 * Fades and raises widgets into place, timed by one shared animation clock. enter asks look for
 * the element's state; look records the clock's time at a key's first call, and an EntranceEffect
 * goes on the widget only if the entrance has some way to go. As the clock moves, stepped makes
 * the effects repaint or take themselves off. A stopped clock reads as its end, so an element then
 * counts as fully entered.
 */
#include "launcher/views/LauncherRowStagger.h"

#include "ui/Easing.h"
#include "ui/MotionPreference.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>

namespace keldra {

namespace {

// 450 + 8 * 14 + 200 = 762, so an element that appears at 449 with the longest delay ends at 761,
// just before the clock does.
constexpr int clockMilliseconds = LauncherRowStagger::openingMilliseconds +
                                  LauncherRowStagger::lastDelayedIndex * LauncherRowStagger::stepMilliseconds +
                                  LauncherRowStagger::entranceMilliseconds;

// Draws a widget as its entrance has it; the widget drops it once it has entered.
class EntranceEffect : public QGraphicsEffect {
public:
    EntranceEffect(LauncherRowStagger& stagger, QString key, int index)
        : stagger_(stagger), key_(std::move(key)), index_(index)
    {
    }

    LauncherRowStagger::Look look() const { return stagger_.look(key_, index_); }

protected:
    // Room is added below only, as the offset runs from rise down to 0; without it the lower edge
    // would be cut off during the entrance.
    QRectF boundingRectFor(const QRectF& rect) const override { return rect.adjusted(0, 0, 0, LauncherRowStagger::rise); }

    void draw(QPainter* painter) override
    {
        const LauncherRowStagger::Look now = look();
        if (now.opacity <= 0)
            return;
        QPoint offset;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
        painter->save();
        painter->setOpacity(painter->opacity() * now.opacity);
        painter->drawPixmap(QPointF(offset) + QPointF(0, now.offset), pixmap);
        painter->restore();
    }

private:
    LauncherRowStagger& stagger_;
    QString key_;
    int index_;
};

} // namespace

int LauncherRowStagger::delay(int index)
{
    return std::clamp(index, 0, lastDelayedIndex) * stepMilliseconds;
}

LauncherRowStagger::Look LauncherRowStagger::lookAt(int sinceAppearing, int index)
{
    const int running = sinceAppearing - delay(index);
    if (running <= 0)
        return {0, rise};
    if (running >= entranceMilliseconds)
        return {};
    const qreal progress = Easing::easeOut().valueForProgress(qreal(running) / entranceMilliseconds);
    return {progress, rise * (1 - progress)};
}

LauncherRowStagger::LauncherRowStagger(QObject* parent)
    : QObject(parent), clock_(new QVariantAnimation(this))
{
    clock_->setObjectName(QStringLiteral("launcher-stagger-clock"));
    clock_->setStartValue(0);
    clock_->setEndValue(clockMilliseconds);
    clock_->setDuration(clockMilliseconds);
    // Steps go on for 20 ms past the last end, so that a tick can see full opacity and remove the
    // effect. Index 3 appearing at 100 ends at 100 + 42 + 200 = 342, and steps stop after 362.
    connect(clock_, &QVariantAnimation::valueChanged, this, [this] {
        if (now() <= lastEnd_ + 20)
            emit stepped();
    });
    // Removes effects that no tick in that margin caught: with the clock stopped, look gives full
    // opacity.
    connect(clock_, &QVariantAnimation::finished, this, [this] {
        appeared_.clear();
        emit stepped();
    });
    restart();
}

void LauncherRowStagger::restart()
{
    clock_->stop();
    appeared_.clear();
    lastEnd_ = -1;
    // Left stopped, the clock reads 762, past the opening, so look returns the finished state for
    // new keys.
    if (!MotionPreference::shared().reduceMotion())
        clock_->start();
}

int LauncherRowStagger::now() const
{
    return clock_->state() == QAbstractAnimation::Running ? clock_->currentTime() : clockMilliseconds;
}

bool LauncherRowStagger::isOpening() const
{
    return now() < openingMilliseconds;
}

LauncherRowStagger::Look LauncherRowStagger::look(const QString& key, int index)
{
    const int time = now();
    auto found = appeared_.find(key);
    if (found == appeared_.end()) {
        // Not recorded, so it never moves lastEnd_; keys recorded during the opening still play to
        // their end.
        if (time >= openingMilliseconds)
            return {};
        found = appeared_.insert(key, time);
        lastEnd_ = std::max(lastEnd_, time + delay(index) + entranceMilliseconds);
    }
    return lookAt(time - found.value(), index);
}

void LauncherRowStagger::enter(QWidget& element, const QString& key, int index)
{
    if (look(key, index).opacity >= 1)
        return;
    auto* effect = new EntranceEffect(*this, key, index);
    element.setGraphicsEffect(effect);
    // The effect is the connection's context, so the connection goes when the widget deletes its
    // effect. setGraphicsEffect(nullptr) deletes it too, so nothing may use it afterwards.
    connect(this, &LauncherRowStagger::stepped, effect, [effect, &element] {
        if (effect->look().opacity >= 1)
            element.setGraphicsEffect(nullptr);
        else
            effect->update();
    });
}

} // namespace keldra
