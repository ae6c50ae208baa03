#pragma once

#include "launch/OwnedLocalService.h"

namespace keldra {

class ManagedCodebaseService;

// The codebase service as update readiness drains and stops it.
class OwnedCodebaseService final : public OwnedLocalService {
public:
    explicit OwnedCodebaseService(ManagedCodebaseService& service) : service_(service) {}

    bool isDraining() const override;
    void setDraining(bool draining) override;
    QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser) override;
    QCoro::Task<void> endWork() override;
    QString stopTimeoutDescription() const override;

private:
    ManagedCodebaseService& service_;
};

} // namespace keldra
