#pragma once

#include "codebase/protocol/ServiceCommandStopReason.h"

#include <QCoroTask>
#include <QString>

namespace keldra {

// A service the program owns that runs outside its memory and must stop before an update installs.
// It registers itself with UpdateReadiness when it is created.
class OwnedLocalService {
public:
    enum class StopResult { stopped, nothingToStop, timedOut };

    virtual ~OwnedLocalService() = default;
    // While draining the service decides itself what it refuses.
    virtual bool isDraining() const = 0;
    virtual void setDraining(bool draining) = 0;
    virtual QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser) = 0;
    virtual QCoro::Task<void> endWork() = 0;
    // What a stop that timed out reports ("The codebase tool did not stop in time.").
    virtual QString stopTimeoutDescription() const = 0;
};

} // namespace keldra
