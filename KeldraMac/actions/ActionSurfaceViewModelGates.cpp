// A gate's connect flow and the gate returns that come back from the browser.

#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "core/Detached.h"
#include "providers/ActionGateConnecting.h"

namespace keldra {

// Runs the provider's connect flow for a gate of one of two kinds and passes its outcome to
// receiveGateReturn(), which sets the phase and notice and refreshes the view. The gate shows
// waiting for as long as the flow runs.
QCoro::Task<void> ActionSurfaceViewModel::connect()
{
    if (!view_ || !view_->presentation || !view_->presentation->gate || !connector_)
        co_return;
    const ActionGatePresentation& gate = *view_->presentation->gate;
    if (gate.kind != QStringLiteral("connect") && gate.kind != QStringLiteral("upgrade_permission"))
        co_return;
    const Bound bound(this);
    const QString resume = resumeToken();
    // gate refers into view_, which a refresh can replace, so the scopes are copied out before the
    // first co_await.
    std::vector<QString> scopes = gate.scopes.value_or(std::vector<QString>{});
    setGatePhase(GatePhase::waiting);
    setNotice(std::nullopt);
    setErrorMessage(std::nullopt);
    // The flow outlives a refresh of the view: no epoch here.
    const std::shared_ptr<ActionGateConnecting> connector = connector_;
    // The outer optional is empty until connect() completes; the inner one is what it answered,
    // which may be no status at all. A throw lands in failure and counts as a failed return.
    std::optional<std::optional<ActionGateReturn::Status>> connected;
    std::exception_ptr failure;
    auto connecting = connector->connect(std::move(scopes), resume);
    co_await bound(keepingFailure(std::move(connecting), connected, failure));
    const std::optional<ActionGateReturn::Status> status =
        failure ? ActionGateReturn::Status::failed : connected.value_or(std::nullopt);
    // Without a status there is nothing to report yet: the gate stays in waiting and no refresh is
    // made.
    if (!status)
        co_return;
    auto receiving = receiveGateReturn(ActionGateReturn{*status, resume});
    co_await bound(std::move(receiving));
}

QCoro::Task<void> ActionSurfaceViewModel::receiveGateReturn(ActionGateReturn gateReturn)
{
    // A return meant for another task or action is dropped before any state changes.
    if (gateReturn.taskId() != taskId_ || gateReturn.actionId() != actionId_)
        co_return;
    const Bound bound(this);
    // Read before refresh() replaces the view, because the metric is sent after it and must still
    // name the gate that was answered.
    const std::optional<QString> metricName = gateMetricName();
    const auto sendGateMetric = [this, &metricName](const QString& outcome) {
        ActionClientMetrics metrics;
        metrics.gate = metricName;
        metrics.gateOutcome = outcome;
        sendMetric(std::move(metrics));
    };
    using Status = ActionGateReturn::Status;
    // A success is only believed once the refreshed view agrees: if its surface is still a gate,
    // the phase becomes failed and the metric says so.
    if (gateReturn.status == Status::success) {
        setGatePhase(GatePhase::idle);
        setNotice(std::nullopt);
        auto refreshing = refresh();
        co_await bound(std::move(refreshing));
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
    // Success has already returned above; it is listed so that the switch names each status.
    case Status::success:
        setGatePhase(GatePhase::failed);
        setNotice(QStringLiteral("The sign-in did not complete, so nothing changed. Try again."));
        sendGateMetric(QStringLiteral("failed"));
        break;
    }
    // apply() resets the status and the error message but not the phase or the notice, so the
    // sentence set above is still there after this refresh.
    auto refreshing = refresh();
    co_await bound(std::move(refreshing));
}

} // namespace keldra
