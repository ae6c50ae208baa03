/*
 * Makes child interfaces on request and keeps only their cache ids, which the destructor uses to
 * delete them.
 */
#include "ui/AccessibleChildIds.h"

namespace keldra {

AccessibleChildIds::~AccessibleChildIds()
{
    for (const QAccessible::Id id : ids_) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* AccessibleChildIds::child(int index, const std::function<QAccessibleInterface*()>& make)
{
    if (int(ids_.size()) <= index)
        ids_.resize(std::size_t(index) + 1, 0);
    QAccessible::Id& id = ids_[std::size_t(index)];
    // 0 marks a slot not made yet, including slots skipped while growing.
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(make());
    return QAccessible::accessibleInterface(id);
}

} // namespace keldra
