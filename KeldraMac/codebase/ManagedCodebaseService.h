#pragma once

#include "codebase/OwnedProcessReaping.h"
#include "codebase/protocol/ServiceCommandStopReason.h"

#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;

// The supervisor of the codebase service. For now it carries what other parts read of it (whether
// a codebase design session is still running) and the user scope the service works for; no
// service process is started yet. Main thread only.
class ManagedCodebaseService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasActiveDesigns READ hasActiveDesigns WRITE setHasActiveDesigns NOTIFY hasActiveDesignsChanged)

public:
    enum class StopResult { stopped, nothingToStop, timedOut };

    static ManagedCodebaseService& shared();

    // Whether the service process runs (its phase is not stopped); never yet.
    bool isActive() const { return false; }
    // Stops the service within its graceful limit.
    QCoro::Task<StopResult> stop(ServiceCommandStopReason reason, bool byUser);
    // Ends the service's work at once.
    QCoro::Task<void> endWork();

    bool hasActiveDesigns() const { return hasActiveDesigns_; }
    void setHasActiveDesigns(bool active);

    const std::optional<QString>& userId() const { return userId_; }
    const std::optional<QString>& server() const { return server_; }
    // Takes the user scope and the client the worker relay talks through; a running service of
    // another scope would first be stopped with the reason.
    QCoro::Task<void> bindScope(std::optional<QString> userId, std::optional<QString> server,
                                std::shared_ptr<APIClient> transport, ServiceCommandStopReason reason);

    // Ends the executions left running when the connection to the codebase tool is torn down; none
    // until the program installs one.
    const std::shared_ptr<OwnedProcessReaping>& reaper() const { return reaper_; }
    void setReaper(std::shared_ptr<OwnedProcessReaping> reaper) { reaper_ = std::move(reaper); }

signals:
    void hasActiveDesignsChanged(bool active);

private:
    ManagedCodebaseService() = default;

    bool hasActiveDesigns_ = false;
    std::optional<QString> userId_;
    std::optional<QString> server_;
    std::shared_ptr<APIClient> transport_;
    std::shared_ptr<OwnedProcessReaping> reaper_;
};

} // namespace keldra
