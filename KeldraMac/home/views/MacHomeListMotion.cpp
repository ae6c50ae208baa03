/*
 * Animates a list from its old layout to its new one through painting alone. capture() records old
 * row positions and a picture, the caller then changes the model, and start() matches old and new
 * rows by key; without captured rows it does nothing. While the animation runs, paintedRect()
 * gives the place of a row that stays, and LeavingLayer, a widget over the viewport, draws the
 * departed ones from leavingRows(). Both depend on remaining(), the share of the way still to go,
 * which keeps them in step.
 */
#include "home/views/MacHomeListMotion.h"

#include "home/views/MacHomeListModel.h"
#include "ui/Easing.h"
#include "ui/MotionPreference.h"

#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>
#include <optional>

namespace keldra {

namespace {

constexpr int durationMs = 200;

// Paints the rows that left over the list, each from the list's picture before the change.
class LeavingLayer : public QWidget {
public:
    LeavingLayer(const MacHomeListMotion& motion, QWidget* parent)
        : QWidget(parent)
        , motion_(motion)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QPixmap& picture = motion_.picture();
        // drawPixmap() reads the source rectangle in the pixmap's device pixels, while LeavingRow
        // holds logical ones: at ratio 2, a strip at y 40 of height 20 is read from y 80 with
        // height 40.
        const qreal ratio = picture.devicePixelRatio();
        for (const MacHomeListMotion::LeavingRow& row : motion_.leavingRows()) {
            const QRectF& from = row.source;
            painter.drawPixmap(QRectF(row.rect), picture,
                               QRectF(from.x() * ratio, from.y() * ratio, from.width() * ratio, from.height() * ratio));
        }
    }

private:
    const MacHomeListMotion& motion_;
};

} // namespace

MacHomeListMotion::MacHomeListMotion(QListView& list, const MacHomeListModel& model, QObject* parent)
    : QObject(parent)
    , list_(list)
    , model_(model)
    , animation_(new QVariantAnimation(this))
{
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(Easing::easeInOut());
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    layer_ = new LeavingLayer(*this, list_.viewport());
    connect(animation_, &QVariantAnimation::valueChanged, this, [this] {
        list_.viewport()->update();
        layer_->update();
    });
    connect(animation_, &QVariantAnimation::finished, this, &MacHomeListMotion::clear);
    connect(&MotionPreference::shared(), &MotionPreference::changed, this, &MacHomeListMotion::stop);
}

bool MacHomeListMotion::isRunning() const
{
    return animation_->state() != QAbstractAnimation::Stopped;
}

int MacHomeListMotion::scroll() const
{
    return list_.verticalScrollBar()->value();
}

qreal MacHomeListMotion::remaining() const
{
    return isRunning() ? 1.0 - animation_->currentValue().toReal() : 0.0;
}

void MacHomeListMotion::capture()
{
    stop();
    if (MotionPreference::shared().reduceMotion() || !list_.isVisible())
        return;
    QWidget& viewport = *list_.viewport();
    const int height = viewport.height();
    // The scroll bar has to count pixels, since its value is added to viewport y to get content y.
    const int offset = scroll();
    // A viewport's height either side of the visible rows: enough for the rows that slide in.
    for (int row = 0; row < model_.rowCount(); ++row) {
        const QModelIndex index = model_.index(row);
        const QRect rect = list_.visualRect(index);
        // With a viewport 600 high, rows stay in if their bottom is at least -600 and their top at
        // most 1200. The break below relies on rows running downwards in model order.
        if (rect.bottom() < -height)
            continue;
        if (rect.top() > 2 * height)
            break;
        if (const QString key = model_.key(index); !key.isEmpty())
            before_.insert(key, {rect.top() + offset, rect.height()});
    }
    const qreal ratio = viewport.devicePixelRatioF();
    picture_ = QPixmap(viewport.size() * ratio);
    picture_.setDevicePixelRatio(ratio);
    // A new pixmap holds undefined pixels, so it is cleared first. Rendering without DrawChildren
    // keeps child widgets such as layer_ out of the picture.
    picture_.fill(Qt::transparent);
    viewport.render(&picture_, {}, {}, QWidget::DrawWindowBackground);
    pictureScroll_ = offset;
}

void MacHomeListMotion::start()
{
    if (before_.isEmpty())
        return;
    findLeaving();
    layer_->setGeometry(list_.viewport()->rect());
    layer_->show();
    animation_->start();
}

// A row that left closes towards the row that followed it, so that every row, leaving or not, moves
// by the same straight line from the old layout to the new and none overlaps another on the way.
void MacHomeListMotion::findLeaving()
{
    QHash<QString, int> rows;
    rows.reserve(model_.rowCount());
    for (int row = 0; row < model_.rowCount(); ++row)
        rows.insert(model_.key(model_.index(row)), row);
    std::vector<std::pair<QString, Captured>> byTop(before_.constKeyValueBegin(),
                                                      before_.constKeyValueEnd());
    std::sort(byTop.begin(), byTop.end(), [](const auto& a, const auto& b) { return a.second.top < b.second.top; });
    // Departed rows wait here for the next surviving row. With A, B and C at tops 0, 40 and 80,
    // each 40 high, losing B puts C at 40, so B closes at 40. With no survivor below, a row closes
    // at the last survivor's bottom, or at its own top if none survived.
    std::vector<std::size_t> waiting;
    std::optional<int> lastBottom;
    for (std::size_t i = 0; i < byTop.size(); ++i) {
        const auto row = rows.constFind(byTop[i].first);
        if (row == rows.cend()) {
            leaving_.push_back({byTop[i].first, byTop[i].second, lastBottom.value_or(byTop[i].second.top)});
            waiting.push_back(leaving_.size() - 1);
            continue;
        }
        const QRect now = list_.visualRect(model_.index(*row)).translated(0, scroll());
        for (const std::size_t left : waiting)
            leaving_[left].closesAt = now.top();
        waiting.clear();
        // QRect::bottom() is top + height - 1, so one is added to reach the edge where the next
        // row begins.
        lastBottom = now.bottom() + 1;
    }
}

void MacHomeListMotion::stop()
{
    if (isRunning())
        animation_->stop();
    // QAbstractAnimation emits finished only when it runs to its end, so an early stop has to
    // clear up itself.
    clear();
}

void MacHomeListMotion::clear()
{
    if (before_.isEmpty())
        return;
    before_.clear();
    leaving_.clear();
    picture_ = {};
    layer_->hide();
    list_.viewport()->update();
}

QRect MacHomeListMotion::paintedRect(const QModelIndex& index, const QRect& rect) const
{
    if (!isRunning())
        return rect;
    const auto known = before_.constFind(model_.key(index));
    if (known == before_.cend())
        return rect;
    // The present scroll turns the old content top back into viewport y. Unscrolled, a row going
    // from 80 to 40 with 0.75 remaining is drawn at 40 + 30 = 70.
    const int from = known->top - scroll();
    return rect.translated(0, static_cast<int>(std::lround((from - rect.top()) * remaining())));
}

std::vector<MacHomeListMotion::LeavingRow> MacHomeListMotion::leavingRows() const
{
    std::vector<LeavingRow> rows;
    const qreal left = remaining();
    const int width = list_.viewport()->width();
    // Both edges move on the same line as the rows that stay, so neighbours stay joined.
    const auto moved = [left](int from, int to) { return to + static_cast<int>(std::lround((from - to) * left)); };
    for (const Leaving& row : leaving_) {
        // The edges are rounded, not the height, which avoids one-pixel gaps. For a row from 40 to
        // 80 closing at 40, half way gives top 40 and bottom 60, just where a follower moving from
        // 80 to 40 is drawn.
        const int top = moved(row.was.top, row.closesAt);
        const int height = moved(row.was.top + row.was.height, row.closesAt) - top;
        if (height > 0)
            rows.push_back({row.key, QRect(0, top - scroll(), width, height),
                            QRect(0, row.was.top - pictureScroll_, width, height)});
    }
    return rows;
}

} // namespace keldra
