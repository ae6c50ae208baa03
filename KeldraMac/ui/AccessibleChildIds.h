#pragma once

#include <QAccessible>

#include <functional>
#include <vector>

namespace keldra {

// The interfaces an interface makes for children that are not objects (painted rows, the rows of
// a hidden view), by index: registered with the accessibility cache, which owns them, made on first
// use and dropped with the parent.
class AccessibleChildIds {
public:
    AccessibleChildIds() = default;
    AccessibleChildIds(const AccessibleChildIds&) = delete;
    AccessibleChildIds& operator=(const AccessibleChildIds&) = delete;
    ~AccessibleChildIds();

    QAccessibleInterface* child(int index, const std::function<QAccessibleInterface*()>& make);

private:
    std::vector<QAccessible::Id> ids_;
};

} // namespace keldra
