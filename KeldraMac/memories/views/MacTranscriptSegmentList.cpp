/*
 * Turns a transcript and a search text into painted rows and maps points and scroll positions back
 * to segments. New segments or a new query rebuild the rows, which point into segments_, so that
 * vector must not change without a rebuild. Heights start as guesses for one width and are
 * replaced by laid-out ones when a row is painted, when its rectangle is asked for, or by timed
 * batches. Painting, hit tests and the size hint all read the running sums of those heights, so
 * the heights must be estimated for the width in use first. Scrolling, showing and resizing
 * refresh the shared set of visible segments.
 */
#include "memories/views/MacTranscriptSegmentList.h"

#include "core/TextSearch.h"
#include "memories/MacMemoryAudioPlayer.h"
#include "memories/VisibleRows.h"
#include "ui/Appearance.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QAbstractScrollArea>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>

namespace keldra {

namespace {

// Rows laid out per turn of the event loop once the list is on screen.
constexpr int segmentListBatch = 200;
// Used on all four sides of the message both in measuring and in painting it; the two must agree
// or the text is cut off.
constexpr int segmentListNoMatchPadding = 16;

} // namespace

MacTranscriptSegmentList::MacTranscriptSegmentList(MacMemoryAudioPlayer& player, VisibleRows& visibleRows,
                                                   QWidget* parent)
    : QWidget(parent), player_(player), visibleRows_(visibleRows)
{
    PaintedRowsAccessible::install();
    setObjectName(QStringLiteral("memory-transcript-segments"));
    // Moves must arrive without a button held, as the cursor changes shape over text and play
    // buttons.
    setMouseTracking(true);
    // A click gives the list keyboard focus, without which the Copy key would not reach
    // keyPressEvent.
    setFocusPolicy(Qt::ClickFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Makes layouts ask heightForWidth, as the wrapped text gets taller when the list gets
    // narrower.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The player's state changes only how rows are drawn, never their height, so a repaint is
    // enough and no layout is thrown away.
    for (auto changed : {&MacMemoryAudioPlayer::activeSegmentIndexChanged, &MacMemoryAudioPlayer::isPlayingChanged,
                         &MacMemoryAudioPlayer::availabilityChanged})
        connect(&player_, changed, this, qOverload<>(&QWidget::update));
    connect(&Appearance::shared(), &Appearance::changed, this, qOverload<>(&QWidget::update));
}

MacTranscriptSegmentList::~MacTranscriptSegmentList() = default;

void MacTranscriptSegmentList::setSegments(std::vector<TranscriptSegmentDTO> segments)
{
    // Until rebuildRows has cleared them, the old rows still point at segments that this line
    // destroys, so nothing may read a row between the two statements.
    segments_ = std::move(segments);
    rebuildRows();
}

void MacTranscriptSegmentList::setQuery(const QString& query)
{
    // An unchanged query keeps the selection and the heights already laid out, which a rebuild
    // would drop.
    if (query == query_)
        return;
    query_ = query;
    rebuildRows();
}

bool MacTranscriptSegmentList::showsHours() const
{
    // A missing end counts as 0. An end of 3599.5 gives no hours, 3600 does; filtering does not
    // matter, so the time format stays the same while searching.
    return !segments_.empty() && segments_.back().endSeconds.value_or(0) >= 3600;
}

std::optional<QString> MacTranscriptSegmentList::noMatchText() const
{
    if (segments_.empty() || !rows_.empty())
        return std::nullopt;
    return tr("No lines match “%1”").arg(query_);
}

void MacTranscriptSegmentList::rebuildRows()
{
    rows_.clear();
    // The selected segment may no longer be listed, and its text may have changed, so the
    // selection goes with the old rows.
    selectionIndex_.reset();
    selecting_ = false;
    const std::vector<int> positions = transcriptSegmentMatches(segments_, query_);
    std::vector<TranscriptSegmentDTO> matching;
    matching.reserve(positions.size());
    for (const int position : positions)
        matching.push_back(segments_[std::size_t(position)]);
    // Runs and headings follow what is listed, so a filtered list still reads in speaker groups.
    const TranscriptGroups groups = transcriptGroups(matching);
    // One search is shared by all the rows instead of being built once per row.
    const auto search = std::make_shared<const TextSearch>(query_);
    const bool hours = showsHours();
    rows_.reserve(positions.size());
    for (int i = 0; i < int(positions.size()); ++i) {
        const int index = positions[std::size_t(i)];
        // Two numberings meet here: i counts listed rows and picks the shape, index counts all
        // segments. With matches at 2 and 5, the second row takes shape 1 but segment 5.
        rows_.emplace_back(index, transcriptLineShape(i, groups), segments_[std::size_t(index)], hours, search, player_);
    }
    // No width equals -1, so the next estimateHeights starts afresh even when the new list happens
    // to have as many rows as the old one.
    heightsWidth_ = -1;
    updateGeometry();
    update();
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// Works for one width at a time: a call with another width drops every laid-out height and
// restarts the batches. It is const, on mutable caches, because heightForWidth needs it during
// layout.
void MacTranscriptSegmentList::estimateHeights(int width) const
{
    if (width == heightsWidth_ && heights_.size() == rows_.size())
        return;
    heights_.resize(rows_.size());
    measured_.assign(rows_.size(), false);
    for (std::size_t i = 0; i < rows_.size(); ++i)
        heights_[i] = rows_[i].estimatedHeight(width);
    heightsWidth_ = width;
    nextBatch_ = 0;
    recomputeOffsets();
}

// One entry more than there are rows: heights 30 and 50 give 0, 30, 80, where the last is the
// total height.
void MacTranscriptSegmentList::recomputeOffsets() const
{
    offsets_.assign(heights_.size() + 1, 0);
    for (std::size_t i = 0; i < heights_.size(); ++i)
        offsets_[i + 1] = offsets_[i] + heights_[i];
}

// Needs estimateHeights to have run, since that sizes the arrays and sets the width used here.
// Returns true only when some height differs from its guess, which tells callers that the rows
// below have moved.
bool MacTranscriptSegmentList::measureRows(int first, int last)
{
    bool changed = false;
    for (int i = std::max(first, 0); i <= last && i < int(rows_.size()); ++i) {
        if (measured_[std::size_t(i)])
            continue;
        // Marked so that no row is laid out twice at one width; this is also what ends the loop in
        // paintEvent.
        measured_[std::size_t(i)] = true;
        const int height = rows_[std::size_t(i)].height(heightsWidth_);
        changed = changed || height != heights_[std::size_t(i)];
        heights_[std::size_t(i)] = height;
    }
    if (changed) {
        recomputeOffsets();
        // The total height has changed, so the layout must ask for it again.
        updateGeometry();
    }
    return changed;
}

void MacTranscriptSegmentList::measureNextBatch()
{
    batchScheduled_ = false;
    // The width or the rows have changed since this was scheduled. The chain stops here, and the
    // next paint, which makes new guesses, starts another.
    if (heightsWidth_ != width())
        return;
    const int first = nextBatch_;
    // With 450 rows the batches are 0 to 199, 200 to 399 and 400 to 449. Rows already laid out by
    // painting are skipped.
    nextBatch_ = std::min(first + segmentListBatch, int(rows_.size()));
    if (measureRows(first, nextBatch_ - 1))
        update();
    if (nextBatch_ < int(rows_.size())) {
        batchScheduled_ = true;
        QTimer::singleShot(0, this, &MacTranscriptSegmentList::measureNextBatch);
    }
}

int MacTranscriptSegmentList::heightForWidth(int width) const
{
    // offsets_ gives no room for the no-match message, so that is measured apart; a transcript
    // without segments takes no height at all.
    if (rows_.empty())
        return noMatchText() ? noMatchHeight(width) : 0;
    estimateHeights(width);
    return offsets_.back();
}

QSize MacTranscriptSegmentList::sizeHint() const
{
    // A list narrower than 320, such as one not yet laid out, gives its hint for 320.
    const int width = std::max(this->width(), 320);
    return {width, heightForWidth(width)};
}

int MacTranscriptSegmentList::rowAt(int y) const
{
    estimateHeights(width());
    // Finds the first row that starts below y and steps back one. With offsets 0, 30, 80, y 29
    // gives row 0 and y 30 gives row 1. Points above or below the list are clamped to the first or
    // last row. An empty list gives 0, which is no valid row, so callers check for rows first.
    const auto after = std::upper_bound(offsets_.begin(), offsets_.end(), y);
    return std::clamp(int(after - offsets_.begin()) - 1, 0, std::max(int(rows_.size()) - 1, 0));
}

QString MacTranscriptSegmentList::paintedRowText(int position) const
{
    return rows_[std::size_t(position)].accessibleText();
}

QRect MacTranscriptSegmentList::rowRectAt(int position) const
{
    estimateHeights(width());
    return {0, offsets_[std::size_t(position)], width(), heights_[std::size_t(position)]};
}

std::optional<int> MacTranscriptSegmentList::positionOf(int segmentIndex) const
{
    // The binary search relies on rows being listed in ascending segment index.
    const auto found = std::lower_bound(rows_.begin(), rows_.end(), segmentIndex,
                                        [](const MacTranscriptSegmentRow& row, int index) { return row.index() < index; });
    if (found == rows_.end() || found->index() != segmentIndex)
        return std::nullopt;
    return int(found - rows_.begin());
}

std::optional<QRect> MacTranscriptSegmentList::rowRect(int segmentIndex)
{
    const std::optional<int> position = positionOf(segmentIndex);
    if (!position)
        return std::nullopt;
    estimateHeights(width());
    // Every row from the top is laid out, not just this one, because its position is the sum of
    // the heights above it.
    measureRows(0, *position);
    return rowRectAt(*position);
}

QString MacTranscriptSegmentList::selectedText() const
{
    if (!selectionIndex_)
        return {};
    // A backward drag leaves the cursor before the anchor: anchor 9 and cursor 4 give the five
    // characters from 4.
    const int from = std::min(selectionAnchor_, selectionCursor_);
    const int to = std::max(selectionAnchor_, selectionCursor_);
    return segments_[std::size_t(*selectionIndex_)].text.mid(from, to - from);
}

void MacTranscriptSegmentList::updateVisibleRows(const QRect& area)
{
    // Cleared before the early return, so that an empty list or area leaves no segment recorded as
    // visible.
    visibleRows_.rows.clear();
    if (rows_.empty() || area.isEmpty())
        return;
    estimateHeights(width());
    for (int i = rowAt(area.top()); i <= rowAt(area.bottom()); ++i) {
        const QRect row = rowRectAt(i);
        // Doubling avoids rounding half of an odd height: of 25 pixels, 12 in view are too few (24
        // < 25) and 13 are enough.
        if (2 * row.intersected(area).height() >= row.height())
            visibleRows_.rows.insert(rows_[std::size_t(i)].index());
    }
}

QRect MacTranscriptSegmentList::visibleArea() const
{
    if (!scrollArea_)
        return visibleRegion().boundingRect();
    const QWidget* viewport = scrollArea_->viewport();
    // The viewport's rectangle in this widget's coordinates, cut to the widget, which may be
    // shorter than the viewport.
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
}

void MacTranscriptSegmentList::followScrollArea()
{
    QAbstractScrollArea* area = nullptr;
    for (QWidget* parent = parentWidget(); parent && !area; parent = parent->parentWidget())
        area = qobject_cast<QAbstractScrollArea*>(parent);
    // This runs at every show; returning for the same area avoids a second connection, while a
    // list moved to another area is picked up when next shown.
    if (area == scrollArea_)
        return;
    if (scrollArea_) {
        scrollArea_->viewport()->removeEventFilter(this);
        disconnect(scrollArea_->verticalScrollBar(), nullptr, this, nullptr);
    }
    scrollArea_ = area;
    if (!area)
        return;
    area->viewport()->installEventFilter(this);
    connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { updateVisibleRows(visibleArea()); });
}

bool MacTranscriptSegmentList::eventFilter(QObject* watched, QEvent* event)
{
    // The type first: the viewport's other events include those of its scroll area's destruction,
    // when the area is no longer a QAbstractScrollArea to ask.
    if (event->type() == QEvent::Resize && scrollArea_ && watched == scrollArea_->viewport())
        updateVisibleRows(visibleArea());
    return QWidget::eventFilter(watched, event);
}

void MacTranscriptSegmentList::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Must come before visibleArea, which reads the scroll area found here.
    followScrollArea();
    updateVisibleRows(visibleArea());
}

void MacTranscriptSegmentList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // After a change of width this makes new guesses for all rows; a change of height alone keeps
    // the known ones.
    updateVisibleRows(visibleArea());
}

QFont MacTranscriptSegmentList::noMatchFont() const
{
    return Fonts::system(12);
}

int MacTranscriptSegmentList::noMatchHeight(int width) const
{
    // The height of 100000 only leaves room to wrap downwards. At width 320 the text gets 288, and
    // a text 15 high makes the message 47 high.
    const QRect text = QFontMetrics(noMatchFont()).boundingRect(
        QRect(0, 0, std::max(width - 2 * segmentListNoMatchPadding, 1), 100000), Qt::TextWordWrap, noMatchText().value_or(QString()));
    return text.height() + 2 * segmentListNoMatchPadding;
}

void MacTranscriptSegmentList::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (rows_.empty()) {
        if (const std::optional<QString> text = noMatchText()) {
            painter.setFont(noMatchFont());
            painter.setPen(Palette::mutedInk());
            painter.drawText(rect().adjusted(segmentListNoMatchPadding, segmentListNoMatchPadding, -segmentListNoMatchPadding, -segmentListNoMatchPadding),
                             Qt::TextWordWrap | Qt::AlignHCenter | Qt::AlignTop, *text);
        }
        return;
    }
    estimateHeights(width());
    const QRect area = event->rect();
    // Laying out the rows in view changes their heights, which moves the ones below into view.
    while (measureRows(rowAt(area.top()), rowAt(area.bottom()))) {
    }
    for (int i = rowAt(area.top()); i <= rowAt(area.bottom()); ++i) {
        const MacTranscriptSegmentRow& row = rows_[std::size_t(i)];
        std::optional<MacTranscriptSegmentRow::Selection> selection;
        if (selectionIndex_ == row.index())
            selection = {std::min(selectionAnchor_, selectionCursor_), std::max(selectionAnchor_, selectionCursor_)};
        row.paint(painter, rowRectAt(i), selection);
    }
    // Batches start from painting, so a list that is never painted lays out nothing in the
    // background; the flag keeps a single timer pending.
    if (!batchScheduled_ && nextBatch_ < int(rows_.size())) {
        batchScheduled_ = true;
        QTimer::singleShot(0, this, &MacTranscriptSegmentList::measureNextBatch);
    }
}

const MacTranscriptSegmentRow* MacTranscriptSegmentList::playButtonAt(const QPoint& point) const
{
    // While the heights belong to another width, rowAt would replace them with guesses that match
    // nothing on screen, so there is no hit. The returned pointer lasts only until the next
    // rebuild.
    if (rows_.empty() || heightsWidth_ != width())
        return nullptr;
    const int position = rowAt(point.y());
    const MacTranscriptSegmentRow& row = rows_[std::size_t(position)];
    const bool hit = row.playButtonEnabled() && row.playButtonRect(rowRectAt(position)).contains(point);
    return hit ? &row : nullptr;
}

void MacTranscriptSegmentList::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    selectionIndex_.reset();
    selecting_ = false;
    if (event->button() == Qt::LeftButton && !rows_.empty() && heightsWidth_ == width() && !playButtonAt(point)) {
        const int position = rowAt(point.y());
        const QRect row = rowRectAt(position);
        if (rows_[std::size_t(position)].isOverText(row, point)) {
            selectionIndex_ = rows_[std::size_t(position)].index();
            // Both ends start at the same character, so a click without a drag selects nothing.
            selectionAnchor_ = selectionCursor_ = rows_[std::size_t(position)].characterAt(row, point);
            selecting_ = true;
        }
    }
    update();
    QWidget::mousePressEvent(event);
}

void MacTranscriptSegmentList::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (selecting_ && selectionIndex_) {
        // A drag selects within the row it began in, however far the pointer goes.
        if (const std::optional<int> position = positionOf(*selectionIndex_)) {
            selectionCursor_ = rows_[std::size_t(*position)].characterAt(rowRectAt(*position), point);
            update();
        }
    }
    // The 0 for an empty list is a placeholder; it is used only after the check for rows below.
    const int position = rows_.empty() ? 0 : rowAt(point.y());
    if (playButtonAt(point))
        setCursor(Qt::PointingHandCursor);
    else if (!rows_.empty() && heightsWidth_ == width() && rows_[std::size_t(position)].isOverText(rowRectAt(position), point))
        setCursor(Qt::IBeamCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void MacTranscriptSegmentList::keyPressEvent(QKeyEvent* event)
{
    // With nothing selected, Copy goes on to the base class, which lets a parent widget handle it.
    if (event->matches(QKeySequence::Copy) && !selectedText().isEmpty()) {
        QGuiApplication::clipboard()->setText(selectedText());
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void MacTranscriptSegmentList::contextMenuEvent(QContextMenuEvent* event)
{
    const QString text = selectedText();
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    QMenu menu(this);
    // The text is captured by value because the menu runs its own event loop, during which the
    // selection may change.
    menu.addAction(tr("Copy"), this, [text] { QGuiApplication::clipboard()->setText(text); });
    menu.exec(event->globalPos());
}

void MacTranscriptSegmentList::mouseReleaseEvent(QMouseEvent* event)
{
    // Ends the drag but keeps the selection for Copy.
    selecting_ = false;
    const MacTranscriptSegmentRow* row = event->button() == Qt::LeftButton ? playButtonAt(event->position().toPoint())
                                                                           : nullptr;
    if (!row) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    row->pressPlay();
    event->accept();
}

bool MacTranscriptSegmentList::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    // Off a button any tooltip still showing is hidden, so the help never stays behind for a row
    // the pointer has left.
    if (const MacTranscriptSegmentRow* row = playButtonAt(help->pos()))
        QToolTip::showText(help->globalPos(), row->playHelp(), this);
    else
        QToolTip::hideText();
    return true;
}

} // namespace keldra
