#pragma once

#include "launch/DirectQuitCoordinator.h"

#include <QObject>
#include <QVariantMap>

namespace keldra {

// The program's updater. For now it takes its configuration once at launch and never has a
// downloaded update waiting, so quitting never waits for it. Main thread only.
class DirectUpdater : public QObject, public QuitUpdateWait {
    Q_OBJECT

public:
    static DirectUpdater& shared();

    // Takes the bundle's information once; not in a test run.
    void configure(const QVariantMap& info);

    bool shouldDrainBeforeQuit() const override { return false; }
    QCoro::Task<bool> drainBeforeQuit() override;

private:
    using QObject::QObject;
    bool configured_ = false;
    QVariantMap info_;
};

} // namespace keldra
