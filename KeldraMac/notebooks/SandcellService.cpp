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

} // namespace keldra
