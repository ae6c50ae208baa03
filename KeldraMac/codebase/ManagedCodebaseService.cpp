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

} // namespace keldra
