/*
 * Wraps items into rows in two stages: static functions do the arithmetic on plain sizes, and the
 * layout overrides feed them the size hints of the shown items. rows() decides the breaks, and
 * both measure() and frames() build on it, so the height promised for a width matches the
 * placement made at that width.
 */
#include "ui/ParticipantsFlow.h"

#include <QWidget>

#include <algorithm>

namespace keldra {

ParticipantsFlow::ParticipantsFlow(int spacing, bool fillsLast, QWidget* parent)
    : ItemListLayout(parent)
    , fillsLast_(fillsLast)
{
    setSpacing(spacing);
    // The measuring and placing below never subtract margins, so these have to stay zero.
    setContentsMargins(0, 0, 0, 0);
}

std::vector<ParticipantsFlow::Row> ParticipantsFlow::rows(const std::vector<QSize>& sizes, std::optional<int> maxWidth,
                                                          int spacing)
{
    // Starts with one empty row, so back() is valid even when there are no sizes.
    std::vector<Row> result(1);
    for (int index = 0; index < int(sizes.size()); ++index) {
        const QSize size = sizes[std::size_t(index)];
        Row* row = &result.back();
        // In 64 bits: an open width is the largest int, and the sum may pass it.
        if (!row->indices.empty() && maxWidth
            && qint64(*maxWidth) < qint64(row->width) + spacing + size.width()) {
            // With width 100 and spacing 10, items 40 and 50 wide share a row, as 40 + 10 + 50 is
            // exactly 100; a third of 30 would need 140 and starts a new one. If the first row is
            // 20 high, that one has y = 30.
            const int y = row->y + row->height + spacing;
            result.push_back(Row{{}, y, 0, 0});
            // push_back may have moved the rows, so the old pointer can't be used any more.
            row = &result.back();
        }
        // Has to come before the index is added, because an empty row is how the first item is
        // known to need no spacing.
        row->width += size.width() + (row->indices.empty() ? 0 : spacing);
        row->indices.push_back(index);
        row->height = std::max(row->height, size.height());
    }
    return result;
}

QSize ParticipantsFlow::measure(const std::vector<QSize>& sizes, std::optional<int> width, int spacing)
{
    const std::vector<Row> laid = rows(sizes, width, spacing);
    const int height = laid.back().y + laid.back().height;
    if (width)
        return {*width, height};
    int widest = 0;
    for (const Row& row : laid)
        widest = std::max(widest, row.width);
    return {widest, height};
}

std::vector<QRect> ParticipantsFlow::frames(const std::vector<QSize>& sizes, const QRect& area, int spacing,
                                            bool fillsLast)
{
    std::vector<QRect> placed(sizes.size());
    // One past the last pixel, unlike QRect::right(), so right - x is the room left. In an area
    // 100 wide, a last item at x = 50 with a hint of 30 becomes 50 wide.
    const int right = area.x() + area.width();
    for (const Row& row : rows(sizes, area.width(), spacing)) {
        int x = area.x();
        for (const int index : row.indices) {
            const QSize size = sizes[std::size_t(index)];
            int width = size.width();
            if (fillsLast && index == int(sizes.size()) - 1)
                width = std::max(width, right - x);
            // Halves round down: an item 15 high in a row of 20 sits 2 below its top.
            const int y = area.y() + row.y + (row.height - size.height()) / 2;
            placed[std::size_t(index)] = QRect(x, y, width, size.height());
            x += width + spacing;
        }
    }
    return placed;
}

std::vector<QLayoutItem*> ParticipantsFlow::shownItems() const
{
    // Positions in this list are what the rows count by, so if the last widget is hidden,
    // fillsLast widens the last one still shown.
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items())
        if (!item->isEmpty())
            shown.push_back(item);
    return shown;
}

std::vector<QSize> ParticipantsFlow::sizesOf(const std::vector<QLayoutItem*>& items)
{
    std::vector<QSize> sizes;
    sizes.reserve(items.size());
    for (const QLayoutItem* item : items)
        sizes.push_back(item->sizeHint());
    return sizes;
}

int ParticipantsFlow::heightForWidth(int width) const
{
    return measure(sizesOf(shownItems()), width, spacing()).height();
}

QSize ParticipantsFlow::sizeHint() const
{
    return measure(sizesOf(shownItems()), std::nullopt, spacing());
}

QSize ParticipantsFlow::minimumSize() const
{
    // The widest single widget: narrower than that, a widget would be cut.
    QSize size(0, 0);
    // Width and height grow separately: minimums of 40 by 30 and 90 by 20 give 90 by 30.
    for (const QLayoutItem* item : shownItems())
        size = size.expandedTo(item->minimumSize());
    return size;
}

void ParticipantsFlow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Collected once, so that each frame lines up with its item by position.
    const std::vector<QLayoutItem*> shown = shownItems();
    const std::vector<QRect> placed = frames(sizesOf(shown), rect, spacing(), fillsLast_);
    for (std::size_t i = 0; i < shown.size(); ++i)
        shown[i]->setGeometry(placed[i]);
}

} // namespace keldra
