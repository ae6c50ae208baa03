#include "DirectUpdater.h"

#include "core/TestMode.h"

namespace keldra {

DirectUpdater& DirectUpdater::shared()
{
    static DirectUpdater* updater = new DirectUpdater;
    return *updater;
}

void DirectUpdater::configure(const QVariantMap& info)
{
    if (configured_ || isRunningTests())
        return;
    configured_ = true;
    info_ = info;
}

QCoro::Task<bool> DirectUpdater::drainBeforeQuit()
{
    co_return true;
}

} // namespace keldra
