#pragma once

#include <QHashFunctions>

namespace keldra {

// A route of the task flow's navigation stack. There are no routes yet, so no value can be made and
// a list of routes is always empty; it still compares and hashes so a stack can be bound to such a
// list.
class TaskFlowRoute {
public:
    bool operator==(const TaskFlowRoute&) const = default;

private:
    TaskFlowRoute() = default;
};

inline size_t qHash(const TaskFlowRoute&, size_t seed = 0) noexcept
{
    return seed;
}

} // namespace keldra
