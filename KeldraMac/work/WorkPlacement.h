#pragma once

#include "core/Timestamp.h"

#include <optional>

namespace keldra {

struct WorkRow;
enum class WorkStatus;

// The parts of the work list, from what waits on the user to what is put away; shown and sorted
// in this order.
enum class WorkSection { needsYou, working, inProgress, quiet, archived };

// Why an entry is archived: someone archived part of it and the rest is settled, everything it
// made is sent or archived, or its task is done or cancelled.
enum class WorkArchiveReason { person, allSent, taskClosed };

// Where the work list places an entry; the reason is set exactly when archived.
struct WorkPlacement {
    WorkSection section = WorkSection::quiet;
    std::optional<WorkArchiveReason> archiveReason;

    bool operator==(const WorkPlacement&) const = default;

    // The section of a row from its headline status and its last change, by the first rule that
    // applies.
    static WorkPlacement decide(const WorkRow& row, WorkStatus status, Timestamp lastChange, Timestamp now);
};

} // namespace keldra
