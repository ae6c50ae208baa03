// Field edits, the debounced save and the chain that sends saves one at a time, in order.

#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "core/Detached.h"

#include <QPointer>

namespace keldra {

namespace {

const QString unsavedSentence = QStringLiteral("Your changes could not be saved. They are kept here; try again.");
const QString changedPreviewSentence = QStringLiteral("You changed the preview. Confirm it again before it is created.");

} // namespace

void ActionSurfaceViewModel::update(const QString& key, std::optional<ActionJSON> value)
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
    if (!debounceStop_)
        return;
    debounceStop_->request_stop();
    debounceStop_.reset();
    emit debounceTaskChanged();
}

void ActionSurfaceViewModel::scheduleSave()
{
    cancelDebounce();
    auto stop = std::make_shared<std::stop_source>();
    debounceStop_ = stop;
    emit debounceTaskChanged();
    const QPointer<ActionSurfaceViewModel> self(this);
    // A burst of edits makes one save, the debounce after the last of them.
    detach([self, stop, sleep = sleep_, delay = debounce_]() -> QCoro::Task<void> {
        auto sleeping = sleep(delay, stop->get_token());
        co_await std::move(sleeping);
        if (!self || stop->stop_requested())
            co_return;
        auto saving = self->saveNow();
        co_await std::move(saving);
    }, actionSurfaceTag);
}

QCoro::Task<bool> ActionSurfaceViewModel::saveNow()
{
    cancelDebounce();
    std::shared_ptr<SaveRun> previous = saveRun_;
    auto run = std::make_shared<SaveRun>();
    saveRun_ = run;
    emit saveTaskChanged();
    const QPointer<ActionSurfaceViewModel> self(this);
    detach([self, previous, run]() -> QCoro::Task<void> {
        if (previous) {
            auto waiting = SaveRun::wait(previous);
            co_await std::move(waiting);
        }
        // A model that is gone has nothing left to save.
        bool result = true;
        if (self) {
            try {
                auto saving = self->performSave();
                result = co_await std::move(saving);
            } catch (...) {
                result = false;
            }
        }
        run->finish(result);
        if (self && self->saveRun_ == run) {
            self->saveRun_.reset();
            emit self->saveTaskChanged();
        }
    }, actionSurfaceTag);
    auto waiting = SaveRun::wait(run);
    co_return co_await std::move(waiting);
}

QCoro::Task<bool> ActionSurfaceViewModel::performSave()
{
    if (draft_.empty())
        co_return true;
    const QPointer<ActionSurfaceViewModel> self(this);
    const int epoch = epoch_;
    const std::map<QString, ActionJSON> sent = draft_;
    setIsSaving(true);
    auto saving = attemptAction(client_->save(taskId_, SaveBody{actionId_, sent, routeOverride_, timeZone()}));
    ActionAttempt<ActionOperationalizationView> reply = co_await std::move(saving);
    if (!self)
        co_return false;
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
    apply(std::move(*reply.value));
    setIsSaving(false);
    co_return true;
}

} // namespace keldra
