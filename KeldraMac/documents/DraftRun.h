#pragma once

#include "api/models/TaskActionType.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The run state of a draft the backend writes, read from its row's processing status and progress.
struct DraftRun {
    enum class Kind { failed, writing, stopped, idle };

    Kind kind = Kind::idle;
    // Of a failed run: the backend's error message, when it gave one.
    std::optional<QString> message;

    DraftRun() = default;
    // Never fails: unreadable progress of a failed run gives a failure without text.
    DraftRun(const std::optional<QString>& processingStatus, const std::optional<QString>& progress);

    static DraftRun failed(std::optional<QString> message);
    static DraftRun of(Kind kind);

    bool operator==(const DraftRun&) const = default;
};

// Whether the row's data names a code base the document is grounded in.
bool isCodebaseGrounded(const std::optional<QString>& data);
// The identity of the repository a grounded document was read from; none when empty or absent.
std::optional<QString> groundedRepositoryIdentity(const std::optional<QString>& data);

// Every action type but email, in declaration order.
const std::vector<TaskActionType>& nonEmailActionTypes();

} // namespace keldra
