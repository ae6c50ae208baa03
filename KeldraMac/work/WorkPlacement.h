#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The parts of the work list, from what waits on the user to what is put away.
enum class WorkSection { needsYou, working, inProgress, quiet, archived };

// Where the work list places an item. Until the list sorts its items, everything is quiet.
struct WorkPlacement {
    WorkSection section = WorkSection::quiet;
    std::optional<QString> archiveReason;

    bool operator==(const WorkPlacement&) const = default;
};

} // namespace keldra
