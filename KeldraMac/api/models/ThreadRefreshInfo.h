#pragma once

#include "ThreadRefreshChoice.h"
#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <map>
#include <optional>

namespace keldra {

// What the backend reports of its periodic rebuilds of all Threads: the run going on, the figures
// of the last run of each kind, and when the Threads were last and will next be refreshed.
// Decoded member by member: only a value that is not an object fails the record.
struct ThreadRefreshInfo {
    struct LastRun {
        double durationMs = 0;
        double costUsd = 0;
        // False when the figures are typical ones rather than measured.
        bool recorded = false;

        bool operator==(const LastRun&) const = default;
    };

    std::optional<ThreadRefreshChoice> running;
    // Keyed by the choice's raw value ("latest", "historical").
    std::map<QString, LastRun> lastRun;
    // Milliseconds since 1970-01-01 00:00 UTC.
    std::optional<double> lastRefreshedAt;
    std::optional<Timestamp> nextScheduledAt;

    bool operator==(const ThreadRefreshInfo&) const = default;
};

void from_json(const json::Json& j, ThreadRefreshInfo& info);
// Strict: all three members present with their types.
void from_json(const json::Json& j, ThreadRefreshInfo::LastRun& run);

} // namespace keldra
