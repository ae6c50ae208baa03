/*
 * Links a row to its widget's window and parent interface, and keeps the rows a parent has made by
 * their cache ids.
 */
#include "ui/AccessibleRow.h"

#include <QWindow>

namespace keldra {

QWindow* AccessibleRow::window() const
{
    return widget_ ? widget_->window()->windowHandle() : nullptr;
}

QAccessibleInterface* AccessibleRow::parent() const
{
    return QAccessible::queryAccessibleInterface(widget_.data());
}

int AccessibleRow::indexIn(const QAccessibleInterface* parent, const QAccessibleInterface* child)
{
    const auto* row = dynamic_cast<const AccessibleRow*>(child);
    // An interface of another kind, an invalid row or a row of another parent gives -1, so an
    // index is never taken for the wrong parent.
    return row && row->isValid() && row->parent() == parent ? row->index() : -1;
}

AccessibleRowIds::~AccessibleRowIds()
{
    for (const QAccessible::Id id : ids_) {
        if (id != 0)
            QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface* AccessibleRowIds::row(int index, const std::function<AccessibleRow*()>& make)
{
    if (int(ids_.size()) <= index)
        ids_.resize(std::size_t(index) + 1, 0);
    QAccessible::Id& id = ids_[std::size_t(index)];
    // An id of 0 means the row was never made; later calls reuse the registered one.
    if (id == 0)
        id = QAccessible::registerAccessibleInterface(make());
    return QAccessible::accessibleInterface(id);
}

} // namespace keldra
