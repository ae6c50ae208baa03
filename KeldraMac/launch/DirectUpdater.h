#pragma once

#include "launch/DirectQuitCoordinator.h"
#include "launch/UpdaterConfiguration.h"

#include <QObject>
#include <QVariantMap>

namespace keldra {

// The program's updater. It decides once at launch whether this build may update itself; no feed
// is read yet, so no downloaded update ever waits and quitting never waits for it. Main thread only.
class DirectUpdater : public QObject, public QuitUpdateWait {
    Q_OBJECT

public:
    static DirectUpdater& shared();

    // Takes the bundle's information once and decides the availability.
    void start(const QVariantMap& info);
    const UpdaterConfiguration::Availability& availability() const { return availability_; }

    bool shouldDrainBeforeQuit() const override { return false; }
    QCoro::Task<bool> drainBeforeQuit() override;

private:
    using QObject::QObject;
    bool started_ = false;
    UpdaterConfiguration::Availability availability_ =
        UpdaterConfiguration::Availability::unavailable(QStringLiteral("The updater has not started."));
};

} // namespace keldra
