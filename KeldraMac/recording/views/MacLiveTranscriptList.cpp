/*
 * Scrolls and paints a live transcript without a widget per row. Model signals lead to
 * measureFrom, which keeps the rows' heights and running tops; scrolling, hit testing, painting
 * and accessibility read those two arrays, so they are brought in step with the model before
 * linesChanged scrolls. A change in the number of lines scrolls to the last one, while new text in
 * an existing line only measures and repaints. Until the first line arrives during a recording, a
 * message with moving dots takes the place of the rows.
 */
#include "recording/views/MacLiveTranscriptList.h"

#include "recording/LiveTranscriptModel.h"
#include "recording/RecordingViewModel.h"
#include "recording/views/LiveTranscriptLineDelegate.h"
#include "ui/Appearance.h"
#include "ui/Easing.h"
#include "ui/Fonts.h"
#include "ui/MotionPreference.h"
#include "ui/Palette.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace keldra {

namespace {

constexpr int liveListSide = 24;
constexpr int liveListTop = 16;
// 16 below the rows, and 32 more.
constexpr int liveListBottom = 48;

// How high dot i of the empty state is raised, 0 to 3 points, at a phase of the loop in seconds:
// each dot rises and falls in 0.5 s, 0.15 s after the one before it.
qreal liveDotLift(qreal phase, int dot)
{
    // Adding 2 keeps the argument positive, as fmod gives a negative result for a negative one:
    // phase 0 and dot 2 make 1.7, so t is 0.7 and the dot is on its way down at progress 0.6.
    const qreal t = std::fmod(phase - dot * 0.15 + 2.0, 1.0);
    const qreal progress = t < 0.5 ? t / 0.5 : (1.0 - t) / 0.5;
    return 3 * Easing::easeInOut().valueForProgress(progress);
}

} // namespace

MacLiveTranscriptList::MacLiveTranscriptList(RecordingViewModel& viewModel, QWidget* parent)
    : QAbstractScrollArea(parent)
    , viewModel_(viewModel)
    , model_(new LiveTranscriptModel(viewModel, this))
    , delegate_(new LiveTranscriptLineDelegate(this))
    , lineCount_(model_->lineCount())
    , scroll_(new QPropertyAnimation(verticalScrollBar(), "value", this))
    , dots_(new QVariantAnimation(this))
{
    // First: the scroll area's constructor and naming the list already ask for its interface.
    PaintedRowsAccessible::adopt(*this);
    setObjectName(QStringLiteral("live-transcript-list"));
    setAccessibleName(tr("Live transcript"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    scroll_->setDuration(250);
    scroll_->setEasingCurve(Easing::easeInOut());
    // One loop runs from 0 to 1 in 1000 ms, so the value reads as seconds and matches the period
    // of 1 in liveDotLift; the dots pass into the next loop without a jump.
    dots_->setStartValue(0.0);
    dots_->setEndValue(1.0);
    dots_->setDuration(1000);
    dots_->setLoopCount(-1);
    connect(dots_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        dotsPhase_ = value.toReal();
        viewport()->update();
    });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
    // A changed row may have a new height, which moves the rows after it, so measuring runs from
    // there to the end and the second index is not needed.
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex&) { measureFrom(topLeft.row()); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        measureFrom(0);
        linesChanged();
    });
    connect(&viewModel_, &RecordingViewModel::isRecordingChanged, this, &MacLiveTranscriptList::followEmptyState);
    connect(&Appearance::shared(), &Appearance::changed, viewport(), qOverload<>(&QWidget::update));
    connect(&MotionPreference::shared(), &MotionPreference::changed, this, &MacLiveTranscriptList::followEmptyState);
    measureFrom(0);
    followEmptyState();
}

// Counts lines, not rows: placeholders alone do not end the empty state.
bool MacLiveTranscriptList::showsEmptyState() const
{
    return model_->lineCount() == 0 && viewModel_.isRecording();
}

// Relative to the top left corner of the first row; callers add the margins and the scroll
// position.
QRect MacLiveTranscriptList::rowRect(int row) const
{
    return {0, tops_[std::size_t(row)], rowWidth(), heights_[std::size_t(row)]};
}

// Where a running scroll will end, not where it has got to.
int MacLiveTranscriptList::scrollTarget() const
{
    return scroll_->state() == QAbstractAnimation::Running ? scroll_->endValue().toInt() : verticalScrollBar()->value();
}

// Searches the rows' bottoms for the first one below y. With heights 50 and 60, tops_ is 0, 50,
// 110: y 49 gives row 0 and y 50 gives row 1. A y of 110 or more is turned away first, so the
// result is an existing row, though it may be a placeholder.
int MacLiveTranscriptList::rowAt(const QPoint& point) const
{
    const int x = point.x() - liveListSide;
    const int y = point.y() - liveListTop + verticalScrollBar()->value();
    if (showsEmptyState() || x < 0 || x >= rowWidth() || y < 0 || y >= tops_.back())
        return -1;
    return int(std::upper_bound(tops_.begin() + 1, tops_.end(), y) - (tops_.begin() + 1));
}

// The lesser of the two, because the model may already hold a line that has not been measured, and
// paintedRowRect indexes the arrays by position.
int MacLiveTranscriptList::paintedRowCount() const
{
    return showsEmptyState() ? 0 : std::min(model_->lineCount(), int(heights_.size()));
}

QString MacLiveTranscriptList::paintedRowText(int position) const
{
    const QModelIndex line = model_->index(position);
    QStringList parts{line.data(LiveTranscriptModel::TimeTextRole).toString()};
    if (const QString speaker = LiveTranscriptLineDelegate::speakerText(line); !speaker.isEmpty())
        parts << speaker;
    parts << line.data().toString();
    return parts.join(QStringLiteral(", "));
}

QRect MacLiveTranscriptList::paintedRowRect(int position) const
{
    const QRect row = rowRect(position).translated(liveListSide, liveListTop - verticalScrollBar()->value());
    return {viewport()->mapTo(this, row.topLeft()), row.size()};
}

// rowAt finds placeholders as well; lines come first in the model, so a row from lineCount() on is
// not one.
int MacLiveTranscriptList::paintedRowAt(QPoint point) const
{
    const int row = rowAt(viewport()->mapFrom(this, point));
    return row < model_->lineCount() ? row : -1;
}

// Checks the row again, since the menu runs its own event loop and the model may change while it
// is open.
void MacLiveTranscriptList::copyLine(int row) const
{
    if (row >= 0 && row < model_->lineCount())
        QGuiApplication::clipboard()->setText(model_->index(row).data().toString());
}

// The lines are painted, not laid out as text: a line is copied whole from its menu.
void MacLiveTranscriptList::contextMenuEvent(QContextMenuEvent* event)
{
    const int row = rowAt(viewport()->mapFrom(this, event->pos()));
    if (row < 0 || row >= model_->lineCount())
        return;
    QMenu menu(this);
    menu.addAction(tr("Copy"), this, [this, row] { copyLine(row); });
    menu.exec(event->globalPos());
}

int MacLiveTranscriptList::rowWidth() const
{
    return std::max(viewport()->width() - 2 * liveListSide, 1);
}

int MacLiveTranscriptList::rowHeight(int row) const
{
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, rowWidth(), 0);
    return delegate_->sizeHint(option, model_->index(row)).height();
}

// Rebuilds heights and tops from row first to the end and keeps the entries before it. tops_ has
// one entry more than there are rows: tops_[0] stays at the 0 that resize gave it, and the last is
// the total height. A new width can wrap any line differently, so it moves the start to 0 whatever
// was asked for.
void MacLiveTranscriptList::measureFrom(int first)
{
    if (measuredWidth_ != rowWidth()) {
        measuredWidth_ = rowWidth();
        first = 0;
    }
    const int rows = model_->rowCount();
    first = std::clamp(first, 0, rows);
    heights_.resize(std::size_t(rows));
    tops_.resize(std::size_t(rows) + 1);
    for (int row = first; row < rows; ++row) {
        heights_[std::size_t(row)] = rowHeight(row);
        tops_[std::size_t(row) + 1] = tops_[std::size_t(row)] + heights_[std::size_t(row)];
    }
    updateScrollRange();
    viewport()->update();
}

void MacLiveTranscriptList::rowsInserted(int first, int last)
{
    // Keeps one height per row in the right place; measureFrom replaces the zeros.
    heights_.insert(heights_.begin() + first, std::size_t(last - first + 1), 0);
    measureFrom(first);
    linesChanged();
}

void MacLiveTranscriptList::rowsRemoved(int first, int last)
{
    heights_.erase(heights_.begin() + first, heights_.begin() + last + 1);
    measureFrom(first);
    linesChanged();
}

// Runs after measuring, since scrollToEnd reads tops_. Comparing with the last count lets
// placeholders come and go without setting off a scroll.
void MacLiveTranscriptList::linesChanged()
{
    followEmptyState();
    if (model_->lineCount() == lineCount_)
        return;
    lineCount_ = model_->lineCount();
    scrollToEnd(true);
}

void MacLiveTranscriptList::updateScrollRange()
{
    // Rows totalling 500 in a view 400 high give 16 + 500 + 48 = 564 and a range of 0 to 164; the
    // empty state has nothing to scroll.
    const int content = showsEmptyState() ? 0 : liveListTop + tops_.back() + liveListBottom;
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(content - viewport()->height(), 0));
}

void MacLiveTranscriptList::scrollToEnd(bool animated)
{
    // The last line's bottom at the bottom of the view; the placeholders stay below it.
    const int lastLine = model_->lineCount() - 1;
    const int lineBottom = lastLine < 0 ? 0 : liveListTop + tops_[std::size_t(lastLine) + 1];
    // If those 500 are all lines, the last one ends at 516 and the target is 116, within the 164
    // allowed. The scroll range must be current by now, as it is the upper limit.
    const int target = std::clamp(lineBottom - viewport()->height(), 0, verticalScrollBar()->maximum());
    // An animation still running would overwrite a value set directly.
    scroll_->stop();
    if (!animated || MotionPreference::shared().reduceMotion()) {
        verticalScrollBar()->setValue(target);
        return;
    }
    scroll_->setStartValue(verticalScrollBar()->value());
    scroll_->setEndValue(target);
    scroll_->start();
}

// The dots loop without end and repaint the view at each step, so they are stopped once they are
// no longer shown or motion is to be reduced. The scroll range is set again because it differs
// between the empty state and the rows.
void MacLiveTranscriptList::followEmptyState()
{
    updateScrollRange();
    const bool dotsMove = showsEmptyState() && !MotionPreference::shared().reduceMotion();
    if (dotsMove && dots_->state() != QAbstractAnimation::Running)
        dots_->start();
    else if (!dotsMove)
        dots_->stop();
    viewport()->update();
}

bool MacLiveTranscriptList::viewportEvent(QEvent* event)
{
    // The viewport already has its new size when this event arrives, so rowWidth() is current.
    if (event->type() == QEvent::Resize)
        viewportResized();
    return QAbstractScrollArea::viewportEvent(event);
}

void MacLiveTranscriptList::viewportResized()
{
    // Heights depend on the width alone: a taller or shorter list only moves the scroll range.
    if (measuredWidth_ == rowWidth()) {
        updateScrollRange();
        return;
    }
    measureFrom(0);
}

void MacLiveTranscriptList::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // Jumps, so that a list just shown is at its last line at once.
    scrollToEnd(false);
}

void MacLiveTranscriptList::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    if (showsEmptyState())
        paintEmptyState(painter);
    else
        paintRows(painter);
}

void MacLiveTranscriptList::paintRows(QPainter& painter)
{
    // Turns row coordinates into viewport ones: scrolled by 100, the offset is -84 and the view
    // begins 84 into the rows.
    const int offset = liveListTop - verticalScrollBar()->value();
    const int visibleTop = -offset;
    const int visibleBottom = visibleTop + viewport()->height();
    // The first row whose bottom is below the top of the view.
    int row = int(std::upper_bound(tops_.begin() + 1, tops_.end(), visibleTop) - (tops_.begin() + 1));
    QStyleOptionViewItem option;
    option.initFrom(viewport());
    for (; row < model_->rowCount() && tops_[std::size_t(row)] < visibleBottom; ++row) {
        option.rect = rowRect(row).translated(liveListSide, offset);
        delegate_->paint(&painter, option, model_->index(row));
    }
}

void MacLiveTranscriptList::paintEmptyState(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont title = Fonts::named(QStringLiteral("Charter-Roman"), 15);
    const QFont hint = Fonts::system(13);
    const int titleHeight = QFontMetrics(title).height();
    const int hintHeight = QFontMetrics(hint).height();
    int y = liveListTop + 40 + 16;
    const int centre = viewport()->width() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Palette::faintestInk());
    for (int dot = 0; dot < 3; ++dot) {
        // When the animation is stopped, as with reduced motion, the dots rest level.
        const qreal lift = dots_->state() == QAbstractAnimation::Running ? liveDotLift(dotsPhase_, dot) : 0;
        painter.drawEllipse(QRectF(centre - 9.5 + dot * 8, y - lift, 5, 5));
    }
    y += 5 + 16;
    const QRect line(0, y, viewport()->width(), titleHeight);
    painter.setFont(title);
    painter.setPen(Palette::faintInk());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop, tr("Listening for speech..."));
    painter.setFont(hint);
    painter.setPen(Palette::faintestInk());
    painter.drawText(QRect(0, y + titleHeight + 16, viewport()->width(), hintHeight), Qt::AlignHCenter | Qt::AlignTop,
                     tr("Your transcription will appear here as you speak."));
}

} // namespace keldra
