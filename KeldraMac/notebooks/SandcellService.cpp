#include "notebooks/SandcellService.h"

namespace keldra {

SandcellService& SandcellService::shared()
{
    static SandcellService* service = new SandcellService;
    return *service;
}

void SandcellService::setHasActiveWork(bool active)
{
    if (active == hasActiveWork_)
        return;
    hasActiveWork_ = active;
    emit hasActiveWorkChanged(active);
}

void SandcellService::launch(std::shared_ptr<APIClient> apiClient)
{
    apiClient_ = std::move(apiClient);
}

QCoro::Task<void> SandcellService::shutdown(std::chrono::milliseconds)
{
    co_return;
}

} // namespace keldra
