#pragma once

#include "ThreadRefreshInfo.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The backend's status of the current or last rebuild of all Threads. Decoded tolerantly: only a
// reply that is not an object fails; every member that is missing, null or unreadable falls back
// on its own (an unknown state is idle).
struct ThreadsRegenerationStatus {
    enum class State { idle, running, completed, failed };

    struct Progress {
        qint64 batchesTotal = 0;
        qint64 batchesCompleted = 0;

        bool operator==(const Progress&) const = default;
    };

    struct Stats {
        qint64 documentsSucceeded = 0;
        qint64 documentsErrored = 0;
        qint64 documentsSkipped = 0;
        qint64 tokensUsed = 0;
        qint64 totalDocuments = 0;
        std::optional<qint64> documentsChanged;

        bool operator==(const Stats&) const = default;
    };

    struct ThreadBuild {
        bool ok = false;
        std::optional<bool> published;
        std::optional<qint64> threadCount;
        std::optional<qint64> briefCount;
        std::optional<QString> error;

        bool operator==(const ThreadBuild&) const = default;
    };

    struct Threads {
        qint64 count = 0;
        std::optional<double> updatedAt;

        bool operator==(const Threads&) const = default;
    };

    State state = State::idle;
    std::optional<QString> phase;
    std::optional<double> startedAt;
    std::optional<double> finishedAt;
    std::optional<QString> error;
    std::optional<Progress> progress;
    std::optional<Stats> stats;
    std::optional<ThreadBuild> threadBuild;
    std::optional<qint64> persistedCount;
    Threads threads;
    std::optional<ThreadRefreshInfo> refresh;

    bool operator==(const ThreadsRegenerationStatus&) const = default;
};

namespace threads_regeneration_state {
QString toRaw(ThreadsRegenerationStatus::State state);
} // namespace threads_regeneration_state

void from_json(const json::Json& j, ThreadsRegenerationStatus& status);
// The nested records decode strictly: a missing required member or any mistyped one fails them.
void from_json(const json::Json& j, ThreadsRegenerationStatus::Progress& progress);
void from_json(const json::Json& j, ThreadsRegenerationStatus::Stats& stats);
void from_json(const json::Json& j, ThreadsRegenerationStatus::ThreadBuild& build);
void from_json(const json::Json& j, ThreadsRegenerationStatus::Threads& threads);

} // namespace keldra
