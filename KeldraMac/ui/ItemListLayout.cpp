/*
 * Keeps layout items in a list and answers an index out of range with null, which ends the
 * destructor's loop once every item is deleted.
 */
#include "ui/ItemListLayout.h"

namespace keldra {

ItemListLayout::~ItemListLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void ItemListLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
}

QLayoutItem* ItemListLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* ItemListLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

} // namespace keldra
