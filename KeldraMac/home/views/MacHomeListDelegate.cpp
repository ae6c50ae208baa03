/*
 * Lays out, paints and hit-tests the rows of a MacHomeListModel, reading the row variants directly
 * instead of going through data(). Sizing and painting share one geometry: sizeHint() adds the gap
 * and the card padding around the measured content, and cardRect() and contentRect() take the same
 * amounts off again, so the two sides must change together. Thread and archived heights are cached
 * for one inner width, until that width changes or the cache is cleared. Clicks are tested against
 * the same rectangles and leave as signals, with the star tried before the card.
 */
#include "home/views/MacHomeListDelegate.h"

#include "home/views/MacHomeListModel.h"
#include "home/views/MacHomeListMotion.h"
#include "threads/views/MacArchivedThreadRow.h"
#include "threads/views/MacPinnedSectionHeader.h"
#include "threads/views/MacThreadRow.h"
#include "ui/Fonts.h"
#include "ui/MacListEmptyState.h"
#include "ui/MacSectionHeader.h"
#include "ui/Palette.h"
#include "ui/RoundedRectPixmap.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace keldra {

namespace {

// Runs the measurement only on a miss and files the result under the key alone. When something
// else the height depends on changes, such as the width, the caller has to empty the hash first.
template <class Key, class Measure>
int cachedHeight(QHash<Key, int>& heights, const Key& key, Measure measure)
{
    if (const auto known = heights.constFind(key); known != heights.cend())
        return *known;
    const int height = measure();
    heights.insert(key, height);
    return height;
}

// The list's content inset from its edges, the gap between rows and a card's own padding.
constexpr int sideInset = 8;
constexpr int rowGap = 8;
constexpr int cardPadding = 12;
constexpr qreal cardRadius = 10;

// The cast is unchecked: the index must be valid and belong directly to a MacHomeListModel, so a
// proxy model between the list and this delegate would break every caller.
const MacHomeListModel& listModel(const QModelIndex& index)
{
    return static_cast<const MacHomeListModel&>(*index.model());
}

QRect contentRect(const QRect& card)
{
    return card.adjusted(cardPadding, cardPadding, -cardPadding, -cardPadding);
}

// Copied from a kept picture: stroking every card's rounded outline again cost more than the
// rest of its row at every paint of the list.
void paintCard(QPainter& painter, const QRect& card, bool selected)
{
    // The picture is drawn at the origin of the shifted painter. Restoring undoes the shift before
    // the caller draws the row's content in the list's coordinates.
    painter.save();
    painter.translate(card.topLeft());
    RoundedRectPixmap{.size = QSizeF(card.size()),
                      .radius = cardRadius,
                      .fill = selected ? Palette::selectedSurface() : Palette::panelBackground(),
                      .outline = selected ? QColor() : Palette::softBorder(),
                      .fillsToEdge = false}
        .draw(painter);
    painter.restore();
}

int textHeight(const QFont& font)
{
    return QFontMetrics(font).height();
}

void paintLoadingMore(QPainter& painter, const QRect& rect)
{
    const QString& text = MacHomeListModel::loadingMoreText;
    const QFont font = Fonts::system(12);
    const int spinner = 12;
    // Spinner, gap and text are centred as one group: a text 80 pixels wide makes the group 100,
    // so it starts 50 left of the centre and its text 20 further in.
    const int width = spinner + 8 + QFontMetrics(font).horizontalAdvance(text);
    const int left = rect.center().x() - width / 2;
    painter.setPen(QPen(Palette::faintInk(), 1.5));
    // Qt counts arc angles in sixteenths of a degree, counterclockwise from three o'clock: this
    // arc starts at the top and runs 270 degrees, leaving the upper right quarter open.
    painter.drawArc(QRect(left, rect.center().y() - spinner / 2, spinner, spinner), 90 * 16, 270 * 16);
    painter.setFont(font);
    painter.drawText(QRect(left + spinner + 8, rect.top(), width, rect.height()), Qt::AlignVCenter, text);
}

MacListEmptyState homeEmptyState(const HomeListEmptyState& empty)
{
    return {empty.symbol, empty.title, empty.subtitle};
}

} // namespace

MacHomeListDelegate::MacHomeListDelegate(OpenItemId openItemId, QObject* parent)
    : QStyledItemDelegate(parent)
    , openItemId_(std::move(openItemId))
{
}

void MacHomeListDelegate::setRowWidth(int width)
{
    // The signal makes the view lay out its rows again, so an unchanged width stops here. Cached
    // heights stay until measuredHeight() is asked for a different width.
    if (width == rowWidth_)
        return;
    rowWidth_ = width;
    emit sizeHintChanged({});
}

void MacHomeListDelegate::setDigestHeight(int height)
{
    if (height == digestHeight_)
        return;
    digestHeight_ = height;
    emit sizeHintChanged({});
}

// Each row keeps its gap above it, so that the list ends with its last row, as the list's stack
// does, and a row's top stays where the gap before it ends.
QRect MacHomeListDelegate::cardRect(const QRect& rowRect)
{
    // A row rect of 400 by 92 at (0, 0) gives a card of 384 by 84 at (8, 8).
    return rowRect.adjusted(sideInset, rowGap, -sideInset, 0);
}

QSize MacHomeListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MacHomeListModel& model = listModel(index);
    // Until setRowWidth() supplies a width, the option's stands in, but never less than 320, which
    // keeps the inner width positive.
    const int width = rowWidth_ > 0 ? rowWidth_ : std::max(option.rect.width(), 320);
    const int inner = width - 2 * sideInset - 2 * cardPadding;
    int height = 0;
    switch (model.kind(index)) {
    case MacHomeListModel::Kind::digest:
        // With no digest height the slot takes no space at all, not even its gap.
        return {width, digestHeight_ > 0 ? rowGap + digestHeight_ : 0};
    case MacHomeListModel::Kind::section:
        height = MacSectionHeader::rowHeight();
        break;
    case MacHomeListModel::Kind::thread:
    case MacHomeListModel::Kind::archived:
        // Content 60 high makes a card of 84 and, with the gap added below, a row of 92;
        // contentRect() of that row's card is 60 high again.
        height = measuredHeight(index, inner) + 2 * cardPadding;
        break;
    case MacHomeListModel::Kind::loadingMore:
        height = 16 + textHeight(Fonts::system(12)) + 16;
        break;
    case MacHomeListModel::Kind::empty:
        // This row has no card padding, so it is measured at the full card width, the one paint()
        // gives it.
        height = homeEmptyState(std::get<HomeListEmptyState>(model.row(index))).height(width - 2 * sideInset);
        break;
    }
    return {width, height + rowGap};
}

int MacHomeListDelegate::measuredHeight(const QModelIndex& index, int width) const
{
    // The keys don't include the width, so heights measured for another one must go before the
    // lookup below.
    if (width != measuredWidth_) {
        heights_.clear();
        archivedHeights_.clear();
        measuredWidth_ = width;
    }
    const HomeListRow& row = listModel(index).row(index);
    if (const auto* item = std::get_if<ArchivedThreadItem>(&row))
        return cachedHeight(archivedHeights_, item->id,
                            [&] { return MacArchivedThreadRow::sizeHint(*item, {}, width).height(); });
    // std::get throws for other kinds of row; sizeHint() calls this for Thread and archived rows
    // only. The height is measured unselected and serves the selected row as well.
    const ThreadTrack* track = std::get<HomeThreadRow>(row).track;
    return cachedHeight(heights_, track, [&] {
        return MacThreadRow::sizeHint(*track, MacThreadRowState::of(*track, false), width).height();
    });
}

void MacHomeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MacHomeListModel& model = listModel(index);
    const MacHomeListModel::Kind kind = model.kind(index);
    if (kind == MacHomeListModel::Kind::digest)
        return;
    const QRect card = cardRect(motion_ ? motion_->paintedRect(index, option.rect) : option.rect);
    const HomeListRow& row = model.row(index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // With nothing open the optional is empty and compares unequal to every id, so no card is
    // painted selected.
    const std::optional<QString> openId = openItemId_();
    switch (kind) {
    case MacHomeListModel::Kind::section: {
        const auto& header = std::get<HomeSectionRow>(row);
        MacSectionHeader::paint(*painter, card, MacPinnedSectionHeader::title(header.section), header.count);
        break;
    }
    case MacHomeListModel::Kind::thread: {
        const ThreadTrack& track = *std::get<HomeThreadRow>(row).track;
        const bool selected = openId == track.id;
        paintCard(*painter, card, selected);
        MacThreadRow::paint(*painter, contentRect(card), track, MacThreadRowState::of(track, selected));
        break;
    }
    case MacHomeListModel::Kind::archived: {
        const auto& item = std::get<ArchivedThreadItem>(row);
        const bool selected = openId == item.id;
        paintCard(*painter, card, selected);
        MacArchivedThreadRow::paint(*painter, contentRect(card), item, {selected});
        break;
    }
    case MacHomeListModel::Kind::loadingMore:
        paintLoadingMore(*painter, card);
        break;
    case MacHomeListModel::Kind::empty:
        homeEmptyState(std::get<HomeListEmptyState>(row)).paint(*painter, card);
        break;
    case MacHomeListModel::Kind::digest:
        break;
    }
    painter->restore();
}

bool MacHomeListDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                      const QModelIndex& index)
{
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The button is read only once the type is known to be a mouse release, since the cast above
    // checks nothing.
    if (event->type() != QEvent::MouseButtonRelease || mouse->button() != Qt::LeftButton)
        return false;
    const MacHomeListModel& model = listModel(index);
    const MacHomeListModel::Kind kind = model.kind(index);
    if (kind == MacHomeListModel::Kind::thread) {
        const ThreadTrack& track = *std::get<HomeThreadRow>(model.row(index)).track;
        const QRect content = contentRect(cardRect(option.rect));
        // The star lies within the card, so it is tried first and returns at once; otherwise the
        // same click would open the row too. After the signal the track may be gone and must not
        // be read again.
        if (MacThreadRow::starHitArea(content, track, MacThreadRowState{}).contains(mouse->position().toPoint())) {
            emit favoriteToggled(track.id);
            return true;
        }
    }
    if (kind == MacHomeListModel::Kind::thread || kind == MacHomeListModel::Kind::archived) {
        // A release in the gap or the side inset opens nothing, yet still counts as handled.
        if (cardRect(option.rect).contains(mouse->position().toPoint()))
            emit rowClicked(index);
        return true;
    }
    return false;
}

} // namespace keldra
