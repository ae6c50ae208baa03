#pragma once

#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>

namespace keldra {

// A process the codebase service runs for a design on the user's behalf.
struct OwnedExecution {
    QUuid designID;
    QString attemptID;
    std::int32_t pid = 0;
    std::optional<std::int32_t> processGroup;
    // Milliseconds since 1970-01-01 00:00 UTC.
    std::optional<std::int64_t> startedAtMs;

    bool operator==(const OwnedExecution&) const = default;
};

} // namespace keldra
