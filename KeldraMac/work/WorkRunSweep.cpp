/*
 * Decides when a sweep is due and sends it as a POST with an empty body, whose failure ends here.
 */
#include "work/WorkRunSweep.h"

#include "api/APIClient.h"
#include "api/Endpoint.h"
#include "core/JsonCoder.h"

namespace keldra {

bool WorkRunSweepThrottle::shouldSweep(Timestamp now, bool hasActiveRuns) const
{
    // The first sweep needs no active runs; a later one may go exactly 60 seconds after the last.
    return !lastSweep || (hasActiveRuns && now - *lastSweep >= interval);
}

QCoro::Task<void> sweepNotebookRuns(std::shared_ptr<APIClient> api)
{
    try {
        const EmptyBody body;
        co_await api->post<APIClient::EmptyResponse>(QStringLiteral("/api/private/mobile/notebooks/runs/sweep"), body);
    } catch (const std::exception&) {
    }
}

} // namespace keldra
