#include "codebase/ManagedCodebaseService.h"

namespace keldra {

ManagedCodebaseService& ManagedCodebaseService::shared()
{
    static ManagedCodebaseService* service = new ManagedCodebaseService;
    return *service;
}

void ManagedCodebaseService::setHasActiveDesigns(bool active)
{
    if (active == hasActiveDesigns_)
        return;
    hasActiveDesigns_ = active;
    emit hasActiveDesignsChanged(active);
}

QCoro::Task<void> ManagedCodebaseService::bindScope(std::optional<QString> userId, std::optional<QString> server,
                                                   std::shared_ptr<APIClient> transport, ServiceCommandStopReason)
{
    userId_ = std::move(userId);
    server_ = std::move(server);
    transport_ = std::move(transport);
    co_return;
}

QCoro::Task<ManagedCodebaseService::StopResult> ManagedCodebaseService::stop(ServiceCommandStopReason, bool)
{
    co_return StopResult::nothingToStop;
}

QCoro::Task<void> ManagedCodebaseService::endWork()
{
    co_return;
}

} // namespace keldra
