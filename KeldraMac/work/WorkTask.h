#pragma once

#include <QString>

namespace keldra {

// One task as the work list reads it. Its status, thread, progress and pending operations join it
// with the work list.
struct WorkTask {
    QString id;
    QString name;

    bool operator==(const WorkTask&) const = default;
};

} // namespace keldra
