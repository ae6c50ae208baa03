// Loading the action, refreshing and applying its view, leaving it, and the timing metrics.

#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "core/Detached.h"

namespace keldra {

// Starts the surface afresh: resets the state under a new epoch, asks the backend to decide, then
// ends as error, legacy, done or ready. Unsaved edits from an earlier visit are sent before the
// email asset is looked up.
QCoro::Task<void> ActionSurfaceViewModel::load()
{
    const Bound bound(this);
    cancelDebounce();
    // Replies are checked against this number after each wait, so one that belongs to an earlier
    // load is dropped instead of overwriting the newer state.
    const int epoch = startEpoch();
    setStartedAt(now_());
    setReportedPreview(false);
    setStatus(Status::loading);
    setView(std::nullopt);
    setResult(std::nullopt);
    setNotice(std::nullopt);
    setErrorMessage(std::nullopt);
    setFieldErrors({});
    setGatePhase(GatePhase::idle);
    setGuidance({});
    setDeviceCalendar(DeviceCalendarState::idle());
    setEmailIntentDone(false);
    // Whether this draft is empty decides two branches below: a carried-out action only goes to
    // done without edits, and edits are saved at once.
    setDraft(leftDraft());

    auto deciding = attemptAction(client_->decide(taskId_, decideBody()));
    ActionAttempt<ActionOperationalizationView> reply = co_await bound(std::move(deciding));
    if (epoch_ != epoch)
        co_return;
    if (reply.failure) {
        setStatus(Status::error);
        showFailure(*reply.failure);
        co_return;
    }
    // Bypasses apply(), which would set the status to ready and could send the preview metric.
    if (reply.value->legacy) {
        setView(std::move(*reply.value));
        setStatus(Status::legacy);
        co_return;
    }
    apply(std::move(*reply.value));
    reportFirstUsefulUI();
    if (view_->outcome && draft_.empty()) {
        // Carried out before: the outcome is all there is to show.
        setResult(ActionExecutionResult{view_->outcome->status, view_->outcome, std::nullopt, std::nullopt, std::nullopt});
        setStatus(Status::done);
        co_return;
    }
    if (!draft_.empty()) {
        auto saving = saveNow();
        co_await bound(std::move(saving));
    }
    // The epoch is checked again because the save above may have waited while another load or a
    // leave began.
    if (isEmailDraftSurface() && actionId_ && epoch_ == epoch) {
        auto looking = attemptAction(client_->assets(taskId_, *actionId_));
        ActionAttempt<std::optional<QString>> asset = co_await bound(std::move(looking));
        // A failed lookup is silent: the email intent simply stays not done.
        if (epoch_ != epoch || !asset.value || !*asset.value)
            co_return;
        setEmailIntentDone(true);
        setOpenedDraftAssetId(**asset.value);
    }
}

// Asks for the view again within the current epoch, so the draft stays and other requests under
// way remain valid. The reply is dropped if a load or a leave starts meanwhile.
QCoro::Task<void> ActionSurfaceViewModel::refresh()
{
    const Bound bound(this);
    const int epoch = epoch_;
    auto deciding = attemptAction(client_->decide(taskId_, decideBody()));
    ActionAttempt<ActionOperationalizationView> reply = co_await bound(std::move(deciding));
    if (epoch_ != epoch)
        co_return;
    if (reply.failure)
        showFailure(*reply.failure);
    else
        apply(std::move(*reply.value));
}

void ActionSurfaceViewModel::apply(ActionOperationalizationView view)
{
    const bool previewed = view.surface == ActionSurfaceKind::preview || view.surface == ActionSurfaceKind::brief;
    setView(std::move(view));
    setStatus(Status::ready);
    setErrorMessage(std::nullopt);
    // The flag is reset only by load() here, so later refreshes and saves do not send the preview
    // time again.
    if (!reportedPreview_ && previewed) {
        setReportedPreview(true);
        sendMetric(ActionClientMetrics::preview(elapsedMilliseconds()));
    }
}

// Saves before starting the new epoch: performSave() discards a reply from an older epoch and
// would leave the sent values in the draft. The debounce is cancelled again because an edit made
// during the save restarts it.
QCoro::Task<void> ActionSurfaceViewModel::leave()
{
    const Bound bound(this);
    auto saving = saveNow();
    co_await bound(std::move(saving));
    cancelDebounce();
    startEpoch();
}

void ActionSurfaceViewModel::reportFirstUsefulUI()
{
    sendMetric(ActionClientMetrics::firstUsefulUi(elapsedMilliseconds()));
}

} // namespace keldra
