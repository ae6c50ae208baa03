#include "DirectUpdater.h"

#include "core/TestMode.h"

namespace keldra {

DirectUpdater& DirectUpdater::shared()
{
    static DirectUpdater* updater = new DirectUpdater;
    return *updater;
}

void DirectUpdater::start(const QVariantMap& info)
{
    if (started_)
        return;
    started_ = true;
    availability_ = UpdaterConfiguration::availability(info, isRunningTests());
}

QCoro::Task<bool> DirectUpdater::drainBeforeQuit()
{
    co_return true;
}

} // namespace keldra
