/*
 * Decodes the refresh report in two modes: the outer record replaces unreadable members, while
 * each LastRun inside it is strict. A strict failure there is absorbed by the tolerant read of the
 * map.
 */
#include "ThreadRefreshInfo.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {

// Compares the text with toRaw of each choice, so reading and writing share one spelling. An
// absent text equals none of them and gives no value.
std::optional<ThreadRefreshChoice> choiceFromRaw(const std::optional<QString>& raw)
{
    // A choice added to the enum must be listed here too, or its text reads as no run going on.
    for (auto choice : {ThreadRefreshChoice::latest, ThreadRefreshChoice::historical}) {
        if (raw == thread_refresh_choice::toRaw(choice))
            return choice;
    }
    return std::nullopt;
}

} // namespace

void from_json(const json::Json& j, ThreadRefreshInfo& info)
{
    SafeDecode::requireObject(j);
    info.running = choiceFromRaw(SafeDecode::tolerant<QString>(j, "running"));
    // One entry that does not decode empties the whole map.
    info.lastRun = SafeDecode::tolerant<std::map<QString, ThreadRefreshInfo::LastRun>>(j, "lastRun").value_or(
        std::map<QString, ThreadRefreshInfo::LastRun>{});
    info.lastRefreshedAt = SafeDecode::tolerant<double>(j, "lastRefreshedAt");
    info.nextScheduledAt = SafeDecode::tolerant<Timestamp>(j, "nextScheduledAt");
}

void from_json(const json::Json& j, ThreadRefreshInfo::LastRun& run)
{
    run.durationMs = json::required<double>(j, "durationMs");
    run.costUsd = json::required<double>(j, "costUsd");
    run.recorded = json::required<bool>(j, "recorded");
}

} // namespace keldra
