// The final control: confirming the preview, executing the action, its result, and route choices.

#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "core/Detached.h"

namespace keldra {

namespace {

const QString missingDetailsSentence = QStringLiteral("Add the missing details first.");

// Both codes mean the backend no longer accepts the confirmation the request relied on, so
// execute() answers them by fetching the view again instead of showing a plain failure.
bool isStaleOrUnconfirmed(const ActionAPIFailure& failure)
{
    return failure.code == QStringLiteral("stale_version") || failure.code == QStringLiteral("not_confirmed");
}

} // namespace

QCoro::Task<void> ActionSurfaceViewModel::confirm()
{
    // A second press while the first still saves or confirms would execute the action twice.
    if (confirming_)
        co_return;
    const Bound bound(this);
    setConfirming(true);
    auto running = runFinalControl();
    co_await bound(std::move(running));
    setConfirming(false);
}

// Saving comes first because execute() refuses a draft that still holds entries, and because the
// checks below must judge the view as it stands after the save. A failed save ends the run before
// anything is confirmed or executed.
QCoro::Task<void> ActionSurfaceViewModel::runFinalControl()
{
    const Bound bound(this);
    auto saving = saveNow();
    const bool saved = co_await bound(std::move(saving));
    if (!saved)
        co_return;
    if (!view_ || !view_->canExecute) {
        const bool gated = view_ && view_->surface == ActionSurfaceKind::gate;
        setErrorMessage(gated ? QStringLiteral("Finish the step above first.") : missingDetailsSentence);
        co_return;
    }
    // Confirming is skipped when the view asks for none, or when its confirmation is current and
    // has not been voided here. With current true but confirmationVoided_ also true, the preview
    // is confirmed again.
    if (!view_->requiresExplicitConfirmation || (view_->confirmation.current && !confirmationVoided_)) {
        auto executing = execute();
        co_await bound(std::move(executing));
        co_return;
    }
    auto confirming = confirmPreview();
    co_await bound(std::move(confirming));
    // confirmPreview() returns no verdict, so its success is read from the state it leaves. After
    // a stale version it sets a notice, which stops the run here: the user must see the changed
    // preview before it is executed.
    if (view_ && view_->confirmation.current && !notice_ && !errorMessage_) {
        auto executing = execute();
        co_await bound(std::move(executing));
    }
}

QCoro::Task<void> ActionSurfaceViewModel::execute()
{
    // One execution at a time: a second would carry the action out again.
    if (status_ == Status::executing)
        co_return;
    // Without an input version there is nothing to name in the request, so the call ends silently.
    if (!view_ || !view_->confirmation.inputVersion)
        co_return;
    if (!view_->canExecute) {
        setErrorMessage(missingDetailsSentence);
        co_return;
    }
    if (view_->requiresExplicitConfirmation && (!view_->confirmation.current || confirmationVoided_)) {
        setErrorMessage(QStringLiteral("Confirm the preview before it is created."));
        co_return;
    }
    // Entries left in the draft are values the backend has not taken, so the input version sent
    // below would not cover what the user sees.
    if (!draft_.empty()) {
        setErrorMessage(QStringLiteral("You changed the preview. Confirm it again before it is created."));
        co_return;
    }
    const Bound bound(this);
    const int epoch = epoch_;
    setStatus(Status::executing);
    setNotice(std::nullopt);
    setErrorMessage(std::nullopt);
    auto executing = attemptAction(client_->execute(taskId_, versionBody(*view_->confirmation.inputVersion)));
    ActionAttempt<ActionExecutionResult> reply = co_await bound(std::move(executing));
    // A reply from an older epoch leaves even the status alone, since it now belongs to whatever
    // started the new epoch.
    if (epoch_ != epoch)
        co_return;
    if (reply.failure) {
        setStatus(Status::ready);
        if (isStaleOrUnconfirmed(*reply.failure)) {
            auto refreshing = refresh();
            co_await bound(std::move(refreshing));
            setNotice(QStringLiteral("The preview changed. Review and confirm it again."));
        } else {
            showFailure(*reply.failure);
        }
        co_return;
    }
    ActionExecutionResult result = std::move(*reply.value);
    // A pending reconciliation ends in done just as success does. The result is set before the
    // status, so listeners to the status change already find it.
    if (result.status == QStringLiteral("succeeded") || result.status == QStringLiteral("reconciliation_pending")) {
        setResult(std::move(result));
        setStatus(Status::done);
    } else if (result.status == QStringLiteral("gate")) {
        // The action was not carried out; the refreshed view is what can show the gate, and no
        // result is kept.
        setStatus(Status::ready);
        auto refreshing = refresh();
        co_await bound(std::move(refreshing));
        setNotice(QStringLiteral("That needs a step first."));
    } else {
        setStatus(Status::ready);
        // The message is copied out before the result is moved into the model on the next line.
        const std::optional<QString> message = result.error ? std::optional<QString>(result.error->message) : std::nullopt;
        setResult(std::move(result));
        setErrorMessage(message.value_or(QStringLiteral("It could not be created. Try again.")));
    }
}

QCoro::Task<void> ActionSurfaceViewModel::confirmPreview()
{
    if (!view_ || !view_->confirmation.inputVersion)
        co_return;
    const Bound bound(this);
    const int epoch = epoch_;
    setNotice(std::nullopt);
    auto confirming = attemptAction(client_->confirm(taskId_, versionBody(*view_->confirmation.inputVersion)));
    ActionAttempt<ActionOperationalizationView> reply = co_await bound(std::move(confirming));
    if (epoch_ != epoch)
        co_return;
    if (reply.value) {
        // The void mark is cleared before the new view is applied, so listeners to the view change
        // don't see a fresh confirmation still marked void.
        setConfirmationVoided(false);
        apply(std::move(*reply.value));
        co_return;
    }
    if (reply.failure->code != QStringLiteral("stale_version")) {
        showFailure(*reply.failure);
        co_return;
    }
    auto refreshing = refresh();
    co_await bound(std::move(refreshing));
    setNotice(QStringLiteral("The preview changed. Review it again before confirming."));
}

void ActionSurfaceViewModel::dismissResult()
{
    setResult(std::nullopt);
    setNotice(std::nullopt);
    setErrorMessage(std::nullopt);
    // Without a view there is nothing to return to, so the status stays as it is.
    if (view_ && status_ != Status::ready)
        setStatus(Status::ready);
}

QCoro::Task<void> ActionSurfaceViewModel::chooseRoute(std::optional<QString> override)
{
    const Bound bound(this);
    setRouteOverride(override);
    // The save must finish before the new epoch starts, or its reply would be dropped as outdated.
    // Its outcome is not checked: the route changes even when the save fails.
    auto saving = saveNow();
    co_await bound(std::move(saving));
    const int epoch = startEpoch();
    setStatus(Status::loading);
    auto deciding = attemptAction(client_->decide(taskId_, DecideBody{actionId_, override, timeZone()}));
    ActionAttempt<ActionOperationalizationView> reply = co_await bound(std::move(deciding));
    // With two quick choices, the first sent under epoch 4 and the second under 5, the first reply
    // finds epoch_ at 5 and is dropped, so the later choice wins.
    if (epoch_ != epoch)
        co_return;
    if (reply.value) {
        apply(std::move(*reply.value));
        co_return;
    }
    // A failed decision falls back to the view already held; only a surface that has none turns to
    // the error status.
    setStatus(view_ ? Status::ready : Status::error);
    showFailure(*reply.failure);
}

} // namespace keldra
