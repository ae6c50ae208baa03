#pragma once

#include "api/models/TaskActionType.h"

#include <optional>

namespace keldra {

// What the launcher asks a new task to deliver: a chosen kind of work, or none for automatic.
struct LauncherDeliverable {
    std::optional<TaskActionType> type;

    static LauncherDeliverable automatic() { return {}; }
    bool operator==(const LauncherDeliverable&) const = default;
};

} // namespace keldra
