/*
 * Decodes the rebuild status the backend reports and gives each state its text. The outer record
 * reads its members tolerantly, whereas Progress, Stats, ThreadBuild and Threads are strict and
 * throw. The tolerant read absorbs such a throw, so a nested record arrives whole or not at all.
 */
#include "ThreadsRegenerationStatus.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace threads_regeneration_state {

QString toRaw(ThreadsRegenerationStatus::State state)
{
    using State = ThreadsRegenerationStatus::State;
    switch (state) {
    case State::idle:
        return QStringLiteral("idle");
    case State::running:
        return QStringLiteral("running");
    case State::completed:
        return QStringLiteral("completed");
    case State::failed:
        // Leaves the switch for the shared return, so a value outside the enum also gets a text.
        // With no default label, the compiler can warn about a state that has no case.
        break;
    }
    return QStringLiteral("failed");
}

} // namespace threads_regeneration_state

namespace {

// Searches with toRaw, so "running" gives running, while an absent text or an unlisted word such
// as "paused" gives idle.
ThreadsRegenerationStatus::State stateFromRaw(const std::optional<QString>& raw)
{
    using State = ThreadsRegenerationStatus::State;
    // A new state has to be added to this list as well as to toRaw, or it is read as idle.
    for (auto state : {State::idle, State::running, State::completed, State::failed}) {
        if (raw == threads_regeneration_state::toRaw(state))
            return state;
    }
    return State::idle;
}

} // namespace

void from_json(const json::Json& j, ThreadsRegenerationStatus& status)
{
    SafeDecode::requireObject(j);
    status.state = stateFromRaw(SafeDecode::tolerant<QString>(j, "state"));
    status.phase = SafeDecode::tolerant<QString>(j, "phase");
    status.startedAt = SafeDecode::tolerant<double>(j, "startedAt");
    status.finishedAt = SafeDecode::tolerant<double>(j, "finishedAt");
    status.error = SafeDecode::tolerant<QString>(j, "error");
    status.progress = SafeDecode::tolerant<ThreadsRegenerationStatus::Progress>(j, "progress");
    status.stats = SafeDecode::tolerant<ThreadsRegenerationStatus::Stats>(j, "stats");
    status.threadBuild = SafeDecode::tolerant<ThreadsRegenerationStatus::ThreadBuild>(j, "threadBuild");
    status.persistedCount = SafeDecode::tolerant<qint64>(j, "persistedCount");
    // Unlike the other nested records this one is not optional: when unreadable it becomes a count
    // of 0 with no update time, so readers need not test for it.
    status.threads = SafeDecode::tolerant<ThreadsRegenerationStatus::Threads>(j, "threads").value_or(
        ThreadsRegenerationStatus::Threads{});
    // This record is itself tolerant, so a bad member inside it does not make it absent; only a
    // missing, null or non-object value does.
    status.refresh = SafeDecode::tolerant<ThreadRefreshInfo>(j, "refresh");
}

void from_json(const json::Json& j, ThreadsRegenerationStatus::Progress& progress)
{
    progress.batchesTotal = json::required<qint64>(j, "batchesTotal");
    progress.batchesCompleted = json::required<qint64>(j, "batchesCompleted");
}

void from_json(const json::Json& j, ThreadsRegenerationStatus::Stats& stats)
{
    // One missing counter costs all the statistics: {"tokensUsed": 5} alone leaves status.stats
    // absent.
    stats.documentsSucceeded = json::required<qint64>(j, "documentsSucceeded");
    stats.documentsErrored = json::required<qint64>(j, "documentsErrored");
    stats.documentsSkipped = json::required<qint64>(j, "documentsSkipped");
    stats.tokensUsed = json::required<qint64>(j, "tokensUsed");
    stats.totalDocuments = json::required<qint64>(j, "totalDocuments");
    stats.documentsChanged = json::optional<qint64>(j, "documentsChanged");
}

void from_json(const json::Json& j, ThreadsRegenerationStatus::ThreadBuild& build)
{
    // Only "ok" is needed, so {"ok": false} still yields a build. A mistyped "threadCount",
    // though, fails the record and "ok" is lost with it.
    build.ok = json::required<bool>(j, "ok");
    build.published = json::optional<bool>(j, "published");
    build.threadCount = json::optional<qint64>(j, "threadCount");
    build.briefCount = json::optional<qint64>(j, "briefCount");
    build.error = json::optional<QString>(j, "error");
}

void from_json(const json::Json& j, ThreadsRegenerationStatus::Threads& threads)
{
    threads.count = json::required<qint64>(j, "count");
    threads.updatedAt = json::optional<double>(j, "updatedAt");
}

} // namespace keldra
