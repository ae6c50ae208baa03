/*
 * Builds a worker's line from its fields and a time passed in by the caller. The paused status is
 * settled before the heartbeat is read, so a paused worker shows no age.
 */
#include "codebase/RemoteWorkerText.h"

#include "core/RelativeAgeText.h"

namespace keldra {

std::optional<Timestamp> lastHeartbeat(const CodebaseWorker& worker)
{
    // The two formats exclude each other, so a time ending in "05.250Z" is read here and one
    // ending in "05Z" by the second try.
    if (const std::optional<Timestamp> precise = timestamp::parseInternetDateTime(worker.lastHeartbeatAt, true))
        return precise;
    return timestamp::parseInternetDateTime(worker.lastHeartbeatAt, false);
}

QString workerStatusText(const CodebaseWorker& worker, Timestamp now)
{
    QString base = worker.repository.identity;
    if (worker.repository.branch)
        base += QStringLiteral(" on ") + *worker.repository.branch;
    if (worker.status == QLatin1String("paused")) {
        if (worker.pauseReason == QLatin1String("checkout_changed"))
            return base + QStringLiteral(" · Paused: its checkout changed. Restart `keldra worker serve` there.");
        return base + QStringLiteral(" · Paused");
    }
    const QString age = relativeAgeText(lastHeartbeat(worker), now);
    if (worker.ready)
        return base + QStringLiteral(" · Seen ") + age;
    return base + QStringLiteral(" · ") + worker.label + QStringLiteral(" was last seen ") + age;
}

} // namespace keldra
