// A gate's connect flow and the gate returns that come back from the browser.

#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "providers/ActionGateConnecting.h"

#include <QPointer>

namespace keldra {

QCoro::Task<void> ActionSurfaceViewModel::connect()
{
    if (!view_ || !view_->presentation || !view_->presentation->gate || !connector_)
        co_return;
    const ActionGatePresentation& gate = *view_->presentation->gate;
    if (gate.kind != QStringLiteral("connect") && gate.kind != QStringLiteral("upgrade_permission"))
        co_return;
    const QPointer<ActionSurfaceViewModel> self(this);
    const QString resume = resumeToken();
    std::vector<QString> scopes = gate.scopes.value_or(std::vector<QString>{});
    setGatePhase(GatePhase::waiting);
    setNotice(std::nullopt);
    setErrorMessage(std::nullopt);
    // The flow outlives a refresh of the view: no epoch here.
    const std::shared_ptr<ActionGateConnecting> connector = connector_;
    std::optional<ActionGateReturn::Status> status;
    try {
        auto connecting = connector->connect(std::move(scopes), resume);
        status = co_await std::move(connecting);
    } catch (...) {
        status = ActionGateReturn::Status::failed;
    }
    if (!self || !status)
        co_return;
    auto receiving = receiveGateReturn(ActionGateReturn{*status, resume});
    co_await std::move(receiving);
}

QCoro::Task<void> ActionSurfaceViewModel::receiveGateReturn(ActionGateReturn gateReturn)
{
    if (gateReturn.taskId() != taskId_ || gateReturn.actionId() != actionId_)
        co_return;
    const QPointer<ActionSurfaceViewModel> self(this);
    const std::optional<QString> metricName = gateMetricName();
    const auto sendGateMetric = [this, &metricName](const QString& outcome) {
        ActionClientMetrics metrics;
        metrics.gate = metricName;
        metrics.gateOutcome = outcome;
        sendMetric(std::move(metrics));
    };
    using Status = ActionGateReturn::Status;
    if (gateReturn.status == Status::success) {
        setGatePhase(GatePhase::idle);
        setNotice(std::nullopt);
        auto refreshing = refresh();
        co_await std::move(refreshing);
        if (!self)
            co_return;
        const bool stillGated = view_ && view_->surface == ActionSurfaceKind::gate;
        setGatePhase(stillGated ? GatePhase::failed : GatePhase::idle);
        setNotice(stillGated ? std::optional<QString>(QStringLiteral(
                                   "The permission was not granted, so this still cannot be created."))
                             : std::nullopt);
        sendGateMetric(stillGated ? QStringLiteral("failed") : QStringLiteral("completed"));
        co_return;
    }
    switch (gateReturn.status) {
    case Status::declined:
        setGatePhase(GatePhase::declined);
        setNotice(QStringLiteral("No changes were made. Your connection is as it was."));
        sendGateMetric(QStringLiteral("declined"));
        break;
    case Status::stale:
        setGatePhase(GatePhase::stale);
        setNotice(QStringLiteral("That sign-in belonged to a different session, so nothing changed. Try again."));
        sendGateMetric(QStringLiteral("failed"));
        break;
    case Status::failed:
    case Status::success:
        setGatePhase(GatePhase::failed);
        setNotice(QStringLiteral("The sign-in did not complete, so nothing changed. Try again."));
        sendGateMetric(QStringLiteral("failed"));
        break;
    }
    auto refreshing = refresh();
    co_await std::move(refreshing);
}

} // namespace keldra
