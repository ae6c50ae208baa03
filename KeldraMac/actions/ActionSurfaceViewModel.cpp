/*
 * Holds the state of one action surface: the backend's view, the user's unsaved edits laid over
 * it, and the progress of saves. Setters announce changes through signals, and the derived values
 * are worked out from the current state on each call, so they cannot go stale. Edits are mirrored
 * to a process-wide cache and, when there is one, a journal; a later model with the same key can
 * pick them up from there, cache first. A typing pause starts a save, and callers that need its
 * outcome wait on the run that represents it.
 */
#include "actions/ActionSurfaceViewModel.h"

#include "actions/ActionSurfaceSteps.h"
#include "app/AppState.h"
#include "auth/AuthState.h"
#include "core/AssignChanged.h"
#include "core/Detached.h"
#include "core/JsonCoder.h"
#include "providers/ActionGateConnecting.h"
#include "providers/DeviceCalendarWriting.h"
#include "storage/DraftJournal.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <QTimer>

namespace keldra {

const QString actionSurfaceTag = QStringLiteral("ActionSurfaceViewModel");

namespace {

// Drafts not yet saved, by model key; lives as long as the process, emptied per account.
std::map<QString, std::map<QString, ActionJSON>>& draftCache()
{
    // Built on first use and shared by the models of the process. Nothing locks it, so it must
    // stay on the main thread, where the models live.
    static std::map<QString, std::map<QString, ActionJSON>> cache;
    return cache;
}

std::optional<QString> currentTimeZoneId()
{
    // Qt gives an empty id when it cannot tell the zone; that becomes none, so no empty zone name
    // goes into a request.
    const QString id = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

// Names the child that marks a state whose account changes already empty the cache.
const QString draftCacheFollowerName = QStringLiteral("actionSurfaceDraftCacheFollower");

} // namespace

void ActionSurfaceViewModel::SaveRun::finish(bool value)
{
    // Flag and result are set before the waiters are released, so a caller that starts waiting
    // from here on gets the result without suspending.
    finished = true;
    result = value;
    // Taking the list out leaves the run with no waiters, so no handle can be resumed twice.
    std::vector<std::coroutine_handle<>> waiting = std::exchange(waiters, {});
    if (waiting.empty())
        return;
    // A zero timer on the application object runs the handles on a later turn of the event loop.
    // The lambda owns the list, so the run itself may be gone by then.
    QTimer::singleShot(0, QCoreApplication::instance(), [waiting = std::move(waiting)] {
        for (const std::coroutine_handle<> handle : waiting)
            handle.resume();
    });
}

// The run is passed by shared pointer so that this frame keeps it alive while suspended; the
// awaiter holds a plain reference to it.
QCoro::Task<bool> ActionSurfaceViewModel::SaveRun::wait(std::shared_ptr<SaveRun> run)
{
    struct Awaiter {
        SaveRun& run;
        // A finished run must not suspend: finish() has already emptied the list, and a handle
        // added after that would never be resumed.
        bool await_ready() const noexcept { return run.finished; }
        void await_suspend(std::coroutine_handle<> handle) { run.waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    co_await Awaiter{*run};
    co_return run->result;
}

// An empty timeZone or now is replaced by the system's zone and the current UTC time, so both can
// be called later without a check.
ActionSurfaceViewModel::ActionSurfaceViewModel(QString taskId, std::optional<QString> actionId, QString title,
                                               std::shared_ptr<ActionOperationalizing> client,
                                               std::shared_ptr<ActionGateConnecting> connector,
                                               std::shared_ptr<DeviceCalendarWriting> calendarWriter,
                                               DraftWaiter draftWaiter, std::chrono::milliseconds debounce,
                                               TimeZoneSource timeZone, Now now, QObject* parent)
    : ActionFieldsModel(parent)
    , taskId_(std::move(taskId))
    , actionId_(std::move(actionId))
    , title_(std::move(title))
    , client_(std::move(client))
    , connector_(std::move(connector))
    , calendarWriter_(std::move(calendarWriter))
    , draftWaiter_(std::move(draftWaiter))
    , debounce_(debounce)
    , timeZone_(timeZone ? std::move(timeZone) : TimeZoneSource(currentTimeZoneId))
    , now_(now ? std::move(now) : Now([] { return QDateTime::currentDateTimeUtc(); }))
{
    // The starting point for elapsedMilliseconds(); now_ has been filled in by the initializers
    // above.
    startedAt_ = now_();
    // The field values are journaled with every edit: a save waits for the pause, however long the typing.
    typing_.waitForPauseOnly();
    QObject::connect(&typing_, &TypingSaveTimer::isWaitingChanged, this, &ActionSurfaceViewModel::debounceTaskChanged);
    // A slot cannot await, so the save is started as a detached coroutine.
    QObject::connect(&typing_, &TypingSaveTimer::due, this, [this] {
        detach(this, [this](Bound bound) -> QCoro::Task<void> {
            auto saving = saveNow();
            co_await bound(std::move(saving));
        }, actionSurfaceTag);
    });
}

ActionSurfaceViewModel::~ActionSurfaceViewModel() = default;

QString ActionSurfaceViewModel::draftKey() const
{
    // The colon stays even without an action: task "t1" gives "t1:", and with action "a2" it gives
    // "t1:a2".
    return taskId_ + QLatin1Char(':') + actionId_.value_or(QString());
}

QString ActionSurfaceViewModel::resumeToken() const
{
    // Unlike the draft key, a task without an action gives the bare task id, "t1" and not "t1:".
    return actionId_ ? taskId_ + QLatin1Char(':') + *actionId_ : taskId_;
}

std::optional<QString> ActionSurfaceViewModel::timeZone() const
{
    return timeZone_();
}

QDateTime ActionSurfaceViewModel::now() const
{
    return now_();
}

// --- Setters.

void ActionSurfaceViewModel::setStatus(Status status)
{
    assignChanged(*this, status_, status, &ActionSurfaceViewModel::statusChanged);
}

void ActionSurfaceViewModel::setView(std::optional<ActionOperationalizationView> view)
{
    // Signals on every call, even for an equal view, since nothing is compared here.
    view_ = std::move(view);
    emit viewChanged();
}

void ActionSurfaceViewModel::setDraft(std::map<QString, ActionJSON> draft)
{
    // An equal draft is dropped silently, so setting the same values again does not set off the
    // listeners.
    if (draft == draft_)
        return;
    draft_ = std::move(draft);
    emit draftChanged();
    // The form listens to the base model's changed(), which covers drafts and field errors alike;
    // leaving it out would keep an open form on old values.
    emit changed();
}

void ActionSurfaceViewModel::setFieldErrors(QHash<QString, QString> errors)
{
    if (errors == fieldErrors_)
        return;
    fieldErrors_ = std::move(errors);
    emit fieldErrorsChanged();
    emit changed();
}

void ActionSurfaceViewModel::setNotice(std::optional<QString> notice)
{
    assignChanged(*this, notice_, std::move(notice), &ActionSurfaceViewModel::noticeChanged);
}

void ActionSurfaceViewModel::setErrorMessage(std::optional<QString> message)
{
    assignChanged(*this, errorMessage_, std::move(message), &ActionSurfaceViewModel::errorMessageChanged);
}

void ActionSurfaceViewModel::setGatePhase(GatePhase phase)
{
    assignChanged(*this, gatePhase_, phase, &ActionSurfaceViewModel::gatePhaseChanged);
}

void ActionSurfaceViewModel::setResult(std::optional<ActionExecutionResult> result)
{
    result_ = std::move(result);
    emit resultChanged();
}

void ActionSurfaceViewModel::setConfirmationVoided(bool voided)
{
    assignChanged(*this, confirmationVoided_, voided, &ActionSurfaceViewModel::confirmationVoidedChanged);
}

void ActionSurfaceViewModel::setGuidance(GuidanceState guidance)
{
    assignChanged(*this, guidance_, std::move(guidance), &ActionSurfaceViewModel::guidanceChanged);
}

void ActionSurfaceViewModel::setRouteOverride(std::optional<QString> override)
{
    assignChanged(*this, routeOverride_, std::move(override), &ActionSurfaceViewModel::routeOverrideChanged);
}

void ActionSurfaceViewModel::setIsSaving(bool saving)
{
    assignChanged(*this, isSaving_, saving, &ActionSurfaceViewModel::isSavingChanged);
}

void ActionSurfaceViewModel::setIsWritingBody(bool writing)
{
    assignChanged(*this, isWritingBody_, writing, &ActionSurfaceViewModel::isWritingBodyChanged);
}

void ActionSurfaceViewModel::setEmailIntent(QString intent)
{
    assignChanged(*this, emailIntent_, std::move(intent), &ActionSurfaceViewModel::emailIntentChanged);
}

void ActionSurfaceViewModel::setEmailIntentDone(bool done)
{
    assignChanged(*this, emailIntentDone_, done, &ActionSurfaceViewModel::emailIntentDoneChanged);
}

void ActionSurfaceViewModel::setOpenedDraftAssetId(std::optional<QString> id)
{
    assignChanged(*this, openedDraftAssetId_, std::move(id), &ActionSurfaceViewModel::openedDraftAssetIdChanged);
}

void ActionSurfaceViewModel::setDeviceCalendar(DeviceCalendarState state)
{
    assignChanged(*this, deviceCalendar_, std::move(state), &ActionSurfaceViewModel::deviceCalendarChanged);
}

void ActionSurfaceViewModel::setEpoch(int epoch)
{
    assignChanged(*this, epoch_, epoch, &ActionSurfaceViewModel::epochChanged);
}

void ActionSurfaceViewModel::setStartedAt(QDateTime at)
{
    assignChanged(*this, startedAt_, std::move(at), &ActionSurfaceViewModel::startedAtChanged);
}

void ActionSurfaceViewModel::setReportedPreview(bool reported)
{
    assignChanged(*this, reportedPreview_, reported, &ActionSurfaceViewModel::reportedPreviewChanged);
}

void ActionSurfaceViewModel::setConfirming(bool confirming)
{
    assignChanged(*this, confirming_, confirming, &ActionSurfaceViewModel::isConfirmingChanged);
}

int ActionSurfaceViewModel::startEpoch()
{
    // Returns the raised number, so with the epoch at 3 the caller gets 4, the number of the step
    // it is starting.
    setEpoch(epoch_ + 1);
    return epoch_;
}

// --- Derived values.

ActionStage ActionSurfaceViewModel::stage() const
{
    // A view without a presentation is treated like no view at all.
    if (!view_ || !view_->presentation)
        return ActionStage::legacy;
    return view_->presentation->stage;
}

bool ActionSurfaceViewModel::isBrief() const
{
    return view_ && view_->surface == ActionSurfaceKind::brief;
}

bool ActionSurfaceViewModel::isEmailDraftSurface() const
{
    return view_ && view_->surface == ActionSurfaceKind::preview && view_->operationalization
        && view_->operationalization->operationKind == QStringLiteral("email-draft");
}

bool ActionSurfaceViewModel::isCalendarInvitation() const
{
    if (!view_)
        return false;
    // The operation kind settles it when it matches. Otherwise the preview's fields are looked at.
    if (view_->operationalization
        && view_->operationalization->operationKind == QStringLiteral("calendar-invitation"))
        return true;
    if (!view_->presentation || !view_->presentation->preview)
        return false;
    // Both keys must be present: start together with attendees makes an invitation, start alone
    // does not.
    bool start = false;
    bool attendees = false;
    for (const ActionInputField& field : view_->presentation->preview->fields) {
        start = start || field.key == QStringLiteral("start");
        attendees = attendees || field.key == QStringLiteral("attendees");
    }
    return start && attendees;
}

bool ActionSurfaceViewModel::handsOffToPlan() const
{
    // A brief hands off only once the status is ready. A stage of legacy, which is also what a
    // missing view gives, does not count by itself; the status has to say legacy.
    return status_ == Status::legacy || status_ == Status::error || stage() == ActionStage::plan
        || (status_ == Status::ready && isBrief());
}

std::optional<ActionJSON> ActionSurfaceViewModel::value(const ActionInputField& field) const
{
    // Presence of the key decides, not its value: a field the user cleared is held as null and
    // must not fall back to the backend's value.
    if (const auto edited = draft_.find(field.key); edited != draft_.end())
        return edited->second;
    return field.value;
}

std::map<QString, ActionJSON> ActionSurfaceViewModel::fieldValues() const
{
    // Three layers, later ones winning: the stored inputs, the preview's values, then the user's
    // edits. With start A in the inputs and B in the preview, the result has B; an edit C gives C,
    // and an edit of null leaves start out.
    std::map<QString, ActionJSON> values;
    if (view_ && view_->operationalization)
        values = view_->operationalization->inputs;
    if (view_ && view_->presentation && view_->presentation->preview) {
        for (const ActionInputField& field : view_->presentation->preview->fields) {
            // An empty preview field does not hide an input of the same key; only an edit can
            // remove one.
            if (field.value && !field.value->isNull())
                values[field.key] = *field.value;
        }
    }
    for (const auto& [key, edited] : draft_) {
        if (edited.isNull())
            values.erase(key);
        else
            values[key] = edited;
    }
    return values;
}

qint64 ActionSurfaceViewModel::elapsedMilliseconds() const
{
    // Follows the clock behind now_, so the result is negative if that clock is set back after the
    // start.
    return startedAt_.msecsTo(now_());
}

std::optional<QString> ActionSurfaceViewModel::gateMetricName() const
{
    if (!view_ || !view_->presentation || !view_->presentation->gate)
        return std::nullopt;
    // Both choose kinds share one metric name, and a kind not listed here yields none.
    const QString& kind = view_->presentation->gate->kind;
    if (kind == QStringLiteral("connect"))
        return QStringLiteral("connection");
    if (kind == QStringLiteral("upgrade_permission"))
        return QStringLiteral("permission");
    if (kind == QStringLiteral("choose_account") || kind == QStringLiteral("choose_calendar"))
        return QStringLiteral("account");
    return std::nullopt;
}

// The coroutine captures the client and the metrics but not this model, so the post may outlast
// it.
void ActionSurfaceViewModel::sendMetric(ActionClientMetrics metrics)
{
    // Nobody waits for a metric, and whatever happens to it changes nothing.
    detach([client = client_, metrics = std::move(metrics)]() -> QCoro::Task<void> {
        try {
            auto sending = client->reportMetrics(metrics);
            co_await std::move(sending);
        } catch (...) {
        }
    }, actionSurfaceTag);
}

DecideBody ActionSurfaceViewModel::decideBody() const
{
    // The values are matched by position, so their order must follow the struct. The zone is asked
    // for at each call, so a change of zone shows in the next request.
    return DecideBody{actionId_, routeOverride_, timeZone()};
}

VersionBody ActionSurfaceViewModel::versionBody(QString inputVersion) const
{
    return VersionBody{actionId_, std::move(inputVersion), timeZone()};
}

void ActionSurfaceViewModel::showFailure(const ActionAPIFailure& failure)
{
    setErrorMessage(failure.message);
}

// --- The draft cache.

void ActionSurfaceViewModel::mirrorDraft()
{
    // An empty draft removes the entry instead of storing an empty map, because leftDraft() would
    // take a cached empty map as the answer and never look in the journal.
    if (draft_.empty())
        draftCache().erase(draftKey());
    else
        draftCache()[draftKey()] = draft_;
    if (!journal_)
        return;
    const QString key = DraftJournal::actionDraftKey(draftKey());
    // The journal follows the same rule: no edits, no entry. Otherwise the whole draft is written
    // as one JSON object, with cleared fields kept as null.
    if (draft_.empty())
        journal_->remove(key);
    else
        journal_->write(key, {QString::fromUtf8(json::serialize(ActionJSON::object(draft_).toJson())), QString()});
}

std::map<QString, ActionJSON> ActionSurfaceViewModel::leftDraft() const
{
    if (std::optional<std::map<QString, ActionJSON>> cached = cachedDraft(draftKey()))
        return std::move(*cached);
    const std::optional<DraftJournal::Draft> entry =
        journal_ ? journal_->read(DraftJournal::actionDraftKey(draftKey())) : std::nullopt;
    if (!entry)
        return {};
    // Text that does not parse, or parses to something other than an object, counts as no draft,
    // so a damaged entry cannot keep the surface from opening.
    try {
        const ActionJSON kept = ActionJSON::fromJson(json::parse(entry->text.toUtf8()));
        // The pointer leads into kept, so the values are copied out by the return before kept goes
        // away.
        if (const ActionJSON::Object* values = kept.objectValue())
            return *values;
    } catch (const std::exception&) {
    }
    return {};
}

std::optional<std::map<QString, ActionJSON>> ActionSurfaceViewModel::cachedDraft(const QString& key)
{
    const auto found = draftCache().find(key);
    if (found == draftCache().end())
        return std::nullopt;
    return found->second;
}

void ActionSurfaceViewModel::clearDraftCache()
{
    draftCache().clear();
}

void ActionSurfaceViewModel::clearDraftCacheOnAccountChanges(AppState& state, AuthState& auth)
{
    // The named child shows that the connections for this state already exist, so repeated calls
    // do not add more of them.
    if (state.findChild<QObject*>(draftCacheFollowerName, Qt::FindDirectChildrenOnly))
        return;
    // The state owns the follower, and the follower is the context of both connections, so they
    // end when the state is destroyed.
    auto* follower = new QObject(&state);
    follower->setObjectName(draftCacheFollowerName);
    // An edit left unsaved under one account must never be sent under the next.
    QObject::connect(&state, &AppState::signedOut, follower, [] { clearDraftCache(); });
    QObject::connect(&auth, &AuthState::accountSessionChanged, follower, [] { clearDraftCache(); });
}

} // namespace keldra
