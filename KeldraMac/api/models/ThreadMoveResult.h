#pragma once

#include "ThreadListSection.h"
#include "ThreadUserStatus.h"

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Where a Thread landed after the user filed it, and how the backend now sees it.
struct ThreadMoveResult {
    ThreadListSection section = ThreadListSection::other;
    ThreadUserStatus userStatus = ThreadUserStatus::unset;
    std::optional<QString> note;
    bool archived = false;

    bool operator==(const ThreadMoveResult&) const = default;
};

// Only a reply that is not an object fails; each member falls back on its own when it is missing,
// null or unreadable.
void from_json(const json::Json& j, ThreadMoveResult& result);

} // namespace keldra
