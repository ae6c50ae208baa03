// Field edits, the debounced save and the chain that sends saves one at a time, in order.

#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "core/Detached.h"


namespace keldra {

namespace {

const QString unsavedSentence = QStringLiteral("Your changes could not be saved. They are kept here; try again.");
const QString changedPreviewSentence = QStringLiteral("You changed the preview. Confirm it again before it is created.");

} // namespace

void ActionSurfaceViewModel::update(QString key, std::optional<ActionJSON> value)
{
    std::map<QString, ActionJSON> draft = draft_;
    draft[key] = value.value_or(ActionJSON::null());
    setDraft(std::move(draft));
    if (fieldErrors_.contains(key)) {
        QHash<QString, QString> errors = fieldErrors_;
        errors.remove(key);
        setFieldErrors(std::move(errors));
    }
    // A calendar copy made from the old values no longer matches them.
    if (deviceCalendar_.kind != DeviceCalendarState::Kind::saving)
        setDeviceCalendar(DeviceCalendarState::idle());
    if (view_ && view_->presentation && view_->presentation->preview && view_->confirmation.current) {
        const auto& fields = view_->presentation->preview->fields;
        const auto field = std::find_if(fields.begin(), fields.end(), [&](const ActionInputField& f) { return f.key == key; });
        if (field != fields.end() && field->material) {
            setConfirmationVoided(true);
            setNotice(changedPreviewSentence);
        }
    }
    mirrorDraft();
    scheduleSave();
}

void ActionSurfaceViewModel::cancelDebounce()
{
    typing_.stop();
}

void ActionSurfaceViewModel::scheduleSave()
{
    // A burst of edits makes one save, the debounce after the last of them.
    typing_.edited(debounce_);
}

QCoro::Task<bool> ActionSurfaceViewModel::saveNow()
{
    cancelDebounce();
    std::shared_ptr<SaveRun> previous = saveRun_;
    auto run = std::make_shared<SaveRun>();
    saveRun_ = run;
    emit saveTaskChanged();
    // The run always finishes, so that a save queued behind it goes on; a model that is gone has
    // nothing left to save.
    detach([model = this, owned = Bound(this), previous, run]() -> QCoro::Task<void> {
        if (previous) {
            auto waiting = SaveRun::wait(previous);
            co_await std::move(waiting);
        }
        std::optional<bool> saved;
        std::exception_ptr failure;
        std::function<QCoro::Task<void>(Bound)> saving = [model, &saved, &failure](Bound bound) -> QCoro::Task<void> {
            co_await bound(keepingFailure(model->performSave(), saved, failure));
        };
        co_await whileOwned(owned, std::move(saving));
        run->finish(!failure && saved.value_or(true));
        std::function<QCoro::Task<void>(Bound)> clearing = [model, run](Bound) -> QCoro::Task<void> {
            if (model->saveRun_ == run) {
                model->saveRun_.reset();
                emit model->saveTaskChanged();
            }
            co_return;
        };
        co_await whileOwned(owned, std::move(clearing));
    }, actionSurfaceTag);
    auto waiting = SaveRun::wait(run);
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> ActionSurfaceViewModel::performSave()
{
    if (draft_.empty())
        co_return true;
    const Bound bound(this);
    const int epoch = epoch_;
    const std::map<QString, ActionJSON> sent = draft_;
    setIsSaving(true);
    auto saving = attemptAction(client_->save(taskId_, SaveBody{actionId_, sent, routeOverride_, timeZone()}));
    ActionAttempt<ActionOperationalizationView> reply = co_await bound(std::move(saving));
    if (epoch_ != epoch) {
        setIsSaving(false);
        co_return false;
    }
    if (reply.failure) {
        const ActionAPIFailure& failure = *reply.failure;
        if (!failure.fields.empty()) {
            QHash<QString, QString> errors;
            for (const auto& [key, message] : failure.fields)
                errors.insert(key, message);
            setFieldErrors(std::move(errors));
        } else {
            setErrorMessage(failure.status != 0 ? failure.message : unsavedSentence);
        }
        setIsSaving(false);
        co_return false;
    }
    // The saved view comes first: the form, which shows the draft over the view, then never shows
    // the view before this save while the user types on.
    apply(std::move(*reply.value));
    // Only the values this save carried are done; an entry edited meanwhile waits for the next.
    std::map<QString, ActionJSON> draft = draft_;
    for (const auto& [key, value] : sent) {
        if (const auto found = draft.find(key); found != draft.end() && found->second == value)
            draft.erase(found);
    }
    setDraft(std::move(draft));
    mirrorDraft();
    setFieldErrors({});
    setConfirmationVoided(false);
    setIsSaving(false);
    co_return true;
}

} // namespace keldra
