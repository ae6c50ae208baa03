#include "launch/OwnedCodebaseService.h"

#include "codebase/ManagedCodebaseService.h"

namespace keldra {

bool OwnedCodebaseService::isDraining() const
{
    return service_.isDraining();
}

void OwnedCodebaseService::setDraining(bool draining)
{
    service_.setDraining(draining);
}

QCoro::Task<OwnedLocalService::StopResult> OwnedCodebaseService::stop(ServiceCommandStopReason reason, bool byUser)
{
    using Outcome = ManagedCodebaseService::StopOutcome;
    const Outcome outcome = co_await service_.stop(reason, byUser);
    co_return outcome == Outcome::stopped      ? StopResult::stopped
              : outcome == Outcome::notRunning ? StopResult::nothingToStop
                                               : StopResult::timedOut;
}

QCoro::Task<void> OwnedCodebaseService::endWork()
{
    return service_.endWork();
}

QString OwnedCodebaseService::stopTimeoutDescription() const
{
    return ManagedCodebaseService::stopTimedOut;
}

} // namespace keldra
