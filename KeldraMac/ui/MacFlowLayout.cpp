#include "ui/MacFlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace keldra {

MacFlowLayout::MacFlowLayout(int spacing, QWidget* parent)
    : ItemListLayout(parent)
{
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

int MacFlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize MacFlowLayout::sizeHint() const
{
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : items()) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        width += (width > 0 ? spacing() : 0) + size.width();
        height = std::max(height, size.height());
    }
    return {width, height};
}

QSize MacFlowLayout::minimumSize() const
{
    // Any width will do: a widget wider than the lines stands alone on its own and sticks out of
    // them, rather than widening what holds them.
    return {0, 0};
}

void MacFlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int MacFlowLayout::arrange(const QRect& area, bool apply) const
{
    int x = area.x();
    int y = area.y();
    int lineHeight = 0;
    bool lineEmpty = true;
    for (QLayoutItem* item : items()) {
        if (item->isEmpty())
            continue;
        const QSize size = item->sizeHint();
        if (!lineEmpty && x + size.width() > area.right() + 1) {
            x = area.x();
            y += lineHeight + spacing();
            lineHeight = 0;
            lineEmpty = true;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), size));
        x += size.width() + spacing();
        lineHeight = std::max(lineHeight, size.height());
        lineEmpty = false;
    }
    return lineEmpty && y == area.y() ? 0 : y + lineHeight - area.y();
}

} // namespace keldra
