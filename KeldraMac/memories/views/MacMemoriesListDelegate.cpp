/*
 * Measures, draws and hit-tests the rows of the memories list from the rectangles the view hands
 * in, keeping measured card heights between calls. sizeHint, paint and editorEvent start from the
 * same geometry: extra room above row 0, then cardRect, then contentRect. The three have to change
 * together, or cards are drawn or clicked somewhere other than where space was reserved. Selection
 * and highlight are asked for through callbacks at the moment of use, so a changed selection needs
 * a repaint and no new rows.
 */
#include "memories/views/MacMemoriesListDelegate.h"

#include "memories/views/MacMemoriesListModel.h"
#include "ui/MacListEmptyState.h"
#include "ui/MacMultiSelectRow.h"
#include "ui/MacSectionHeader.h"

#include <QMouseEvent>
#include <QPainter>

namespace keldra {

namespace {

// The list's content inset from its edges and the gap between rows.
constexpr int memoriesSideInset = 8;
constexpr int memoriesRowGap = 8;

const MacMemoriesListModel& memoriesModel(const QModelIndex& index)
{
    // Unchecked cast: the view has to be given a MacMemoriesListModel directly, because with a
    // proxy model in between the index would carry the proxy.
    return static_cast<const MacMemoriesListModel&>(*index.model());
}

MacListEmptyState memoriesEmptyState(const MemoriesEmptyRow& empty)
{
    return {QStringLiteral("square.2.layers.3d"), empty.title, empty.subtitle};
}

} // namespace

MacMemoriesListDelegate::MacMemoriesListDelegate(RowState rowState, IsHighlighted isHighlighted, QObject* parent)
    : QStyledItemDelegate(parent)
    , rowState_(std::move(rowState))
    , isHighlighted_(std::move(isHighlighted))
{
}

void MacMemoriesListDelegate::setRowWidth(int width)
{
    if (width == rowWidth_)
        return;
    rowWidth_ = width;
    // The invalid index stands for no single row: the width counts for the whole list, so the view
    // has to lay it out again.
    emit sizeHintChanged({});
}

QRect MacMemoriesListDelegate::cardRect(const QRect& rowRect)
{
    // A row at x 0, 400 wide and 100 high, gives a card at x 8, 384 wide and 92 high; the top edge
    // stays where it is.
    return rowRect.adjusted(memoriesSideInset, 0, -memoriesSideInset, -memoriesRowGap);
}

QRect MacMemoriesListDelegate::contentRect(const QRect& card)
{
    const int padding = MacMultiSelectRow::padding;
    return card.adjusted(padding, padding, -padding, -padding);
}

QSize MacMemoriesListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const MacMemoriesListModel& model = memoriesModel(index);
    // Until setRowWidth has brought a positive width the option's own width serves, but no less
    // than 320.
    const int width = rowWidth_ > 0 ? rowWidth_ : std::max(option.rect.width(), 320);
    // The first row also keeps the room above the list's content.
    const int top = index.row() == 0 ? memoriesRowGap : 0;
    switch (model.kind(index)) {
    case MacMemoriesListModel::Kind::section:
        return {width, top + MacSectionHeader::rowHeight() + memoriesRowGap};
    case MacMemoriesListModel::Kind::empty: {
        const auto& empty = std::get<MemoriesEmptyRow>(model.row(index));
        return {width, top + memoriesEmptyState(empty).height(width)};
    }
    case MacMemoriesListModel::Kind::memory:
        break;
    }
    // The width contentRect leaves inside the card: a 400 wide row gives 384 less two paddings.
    const int inner = width - 2 * memoriesSideInset - 2 * MacMultiSelectRow::padding;
    // Cached heights hold for one width, so a new width empties the cache before the lookup below.
    if (inner != measuredWidth_) {
        heights_.clear();
        measuredWidth_ = inner;
    }
    const MemoryItem& item = model.memory(index);
    const MacMemoryRowState state = rowState_(item);
    // Only the snippet and the live form change a card's height at one width.
    const QString key = state.isLiveRecording ? item.id + QStringLiteral("#live") : item.id + u'\x1f' + item.snippet;
    auto known = heights_.constFind(key);
    if (known == heights_.cend())
        known = heights_.insert(key, MacMemoryRow::heightForWidth(item, state, inner));
    return {width, top + *known + 2 * MacMultiSelectRow::padding + memoriesRowGap};
}

void MacMemoriesListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const MacMemoriesListModel& model = memoriesModel(index);
    // Takes off the top room that sizeHint added to row 0; cardRect then takes off the gap below.
    const QRect rowRect = option.rect.adjusted(0, index.row() == 0 ? memoriesRowGap : 0, 0, 0);
    const QRect card = cardRect(rowRect);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const MemoriesListRow& row = model.row(index);
    if (const auto* header = std::get_if<MemoriesSectionRow>(&row)) {
        MacSectionHeader::paint(*painter, card, header->title, header->count);
    } else if (const auto* item = std::get_if<MemoryItem>(&row)) {
        MacMultiSelectRow::paintCard(*painter, QRectF(card), isHighlighted_(item->id));
        MacMemoryRow::paint(*painter, contentRect(card), *item, rowState_(*item));
    } else if (const auto* empty = std::get_if<MemoriesEmptyRow>(&row)) {
        memoriesEmptyState(*empty).paint(*painter, rowRect);
    }
    painter->restore();
}

bool MacMemoriesListDelegate::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                          const QModelIndex& index)
{
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const MacMemoriesListModel& model = memoriesModel(index);
    if (mouse->button() != Qt::LeftButton || model.kind(index) != MacMemoriesListModel::Kind::memory)
        return false;
    const QRect rowRect = option.rect.adjusted(0, index.row() == 0 ? memoriesRowGap : 0, 0, 0);
    const QRect card = cardRect(rowRect);
    const QPoint point = mouse->position().toPoint();
    const MemoryItem& item = model.memory(index);
    // Tested before the card, so that a click on the star does not count as a click on the row
    // too.
    if (MacMemoryRow::starHitArea(contentRect(card), item, rowState_(item)).contains(point)) {
        emit favoriteToggled(item.id);
        // Leaves at once: the slots may have replaced the rows, and item would then refer to a
        // destroyed one.
        return true;
    }
    if (card.contains(point))
        emit rowClicked(index, mouse->modifiers());
    // A release beside the card emits nothing but still counts as handled.
    return true;
}

} // namespace keldra
