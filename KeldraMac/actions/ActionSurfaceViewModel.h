#pragma once

#include "actions/ActionFieldsModel.h"
#include "actions/ActionOperationalizing.h"
#include "api/models/ActionGateReturn.h"
#include "api/models/ActionJSON.h"
#include "api/models/ActionOperationalizationView.h"
#include "api/models/ActionOutcome.h"
#include "core/TypingSaveTimer.h"
#include "providers/DeviceCalendarWriting.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra {

class ActionAPIFailure;
class ActionGateConnecting;
class AppDependencies;
class AppState;
class AuthState;
class DraftJournal;

// The model of one action of a task, from the backend's proposal to its outcome: the backend's
// last view of it, the user's unsaved values, the gate, guidance, email and calendar states and the
// lines shown under it. It performs every backend call of the action surface.
//
// Main thread only. Setters notify only on a real change; setting the view or the result always
// notifies. Every reply is applied only under the epoch it was sent under: load(), leave() and
// chooseRoute() start a new one. Edits are saved 400 ms after the last one; saves run one at a time,
// in order, and a draft entry goes only when a save that carried exactly that value succeeds. Unsaved
// drafts outlive the model in a process-wide cache by task and action, emptied at sign-out and on
// an account switch, and, given the account's draft journal, on disk, so that a crash loses none.
class ActionSurfaceViewModel final : public ActionFieldsModel {
    Q_OBJECT

public:
    enum class Status { idle, loading, ready, executing, done, legacy, error };
    enum class GatePhase { idle, waiting, declined, failed, stale };

    struct DeviceCalendarState {
        // handedOver: given to the desktop's calendar program, which has not said whether it added it.
        enum class Kind { saved, failed, idle, saving, denied, handedOver };

        Kind kind = Kind::idle;
        // For saved: the address that opens the calendar.
        std::optional<QUrl> url;
        // For failed: the sentence shown.
        QString message;

        static DeviceCalendarState idle() { return {}; }
        static DeviceCalendarState saving() { return {Kind::saving, std::nullopt, {}}; }
        static DeviceCalendarState saved(std::optional<QUrl> url) { return {Kind::saved, std::move(url), {}}; }
        static DeviceCalendarState failed(QString message) { return {Kind::failed, std::nullopt, std::move(message)}; }
        static DeviceCalendarState denied() { return {Kind::denied, std::nullopt, {}}; }
        static DeviceCalendarState handedOver() { return {Kind::handedOver, std::nullopt, {}}; }

        bool operator==(const DeviceCalendarState&) const = default;
    };

    struct GuidanceState {
        enum class Status { idle, loading, ready, error };

        Status status = Status::idle;
        QString statement;
        std::vector<QString> steps;
        std::vector<QString> tips;
        bool saved = false;
        std::optional<QString> error;

        bool operator==(const GuidanceState&) const = default;
    };

    // An asset id to the finished email text.
    using DraftWaiter = std::function<QCoro::Task<QString>(QString)>;
    using TimeZoneSource = std::function<std::optional<QString>()>;
    using Now = std::function<QDateTime()>;
    // The debounce's wait; ends early, without error, when stop is requested.
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds, std::stop_token)>;

    static constexpr std::chrono::milliseconds defaultDebounce{400};

    // Null timeZone and now take the current zone's id and the current time.
    ActionSurfaceViewModel(QString taskId, std::optional<QString> actionId, QString title,
                           std::shared_ptr<ActionOperationalizing> client,
                           std::shared_ptr<ActionGateConnecting> connector = {},
                           std::shared_ptr<DeviceCalendarWriting> calendarWriter = {}, DraftWaiter draftWaiter = {},
                           std::chrono::milliseconds debounce = defaultDebounce, TimeZoneSource timeZone = {},
                           Now now = {}, QObject* parent = nullptr);
    ~ActionSurfaceViewModel() override;

    // The model a screen shows for an action, over the account's services: the backend, its
    // integrations, the device calendar and, with a sync manager, the synced email drafts.
    static std::unique_ptr<ActionSurfaceViewModel> forScreen(const AppDependencies& deps, QString taskId,
                                                             std::optional<QString> actionId, QString title);

    // --- What the model was made for.

    const QString& taskId() const { return taskId_; }
    const std::optional<QString>& actionId() const { return actionId_; }
    const QString& title() const { return title_; }
    // taskId, ":" and the action id (empty when none): the draft cache's key.
    QString draftKey() const;
    // Where unsaved values are kept against a crash; the next load takes what is kept there.
    void setJournal(std::shared_ptr<DraftJournal> journal) { journal_ = std::move(journal); }

    // --- Observable state.

    Status status() const { return status_; }
    void setStatus(Status status);
    const std::optional<ActionOperationalizationView>& view() const { return view_; }
    const std::map<QString, ActionJSON>& draft() const { return draft_; }
    QHash<QString, QString> fieldErrors() const override { return fieldErrors_; }
    const std::optional<QString>& notice() const { return notice_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    GatePhase gatePhase() const { return gatePhase_; }
    const std::optional<ActionExecutionResult>& result() const { return result_; }
    bool confirmationVoided() const { return confirmationVoided_; }
    const GuidanceState& guidance() const { return guidance_; }
    const std::optional<QString>& routeOverride() const { return routeOverride_; }
    bool isSaving() const { return isSaving_; }
    bool isWritingBody() const { return isWritingBody_; }
    void setIsWritingBody(bool writing);
    const QString& emailIntent() const { return emailIntent_; }
    void setEmailIntent(QString intent);
    bool emailIntentDone() const { return emailIntentDone_; }
    // The user is through with the email intent panel.
    void setEmailIntentDone(bool done);
    const std::optional<QString>& openedDraftAssetId() const { return openedDraftAssetId_; }
    const DeviceCalendarState& deviceCalendar() const { return deviceCalendar_; }
    int epoch() const { return epoch_; }
    const QDateTime& startedAt() const { return startedAt_; }
    bool reportedPreview() const { return reportedPreview_; }
    // A save runs or waits for the one before it.
    bool hasSaveTask() const { return static_cast<bool>(saveRun_); }
    // A debounced save is scheduled.
    bool hasDebounceTask() const { return typing_.isWaiting(); }

    // --- The services it was given.

    ActionOperationalizing& client() const { return *client_; }
    ActionGateConnecting* connector() const { return connector_.get(); }
    DeviceCalendarWriting* calendarWriter() const { return calendarWriter_.get(); }
    const DraftWaiter& draftWaiter() const { return draftWaiter_; }
    std::chrono::milliseconds debounce() const { return debounce_; }
    std::optional<QString> timeZone() const;
    QDateTime now() const;
    // Tests drive the debounce through their own sleep.
    void setSleep(Sleep sleep) { typing_.setPause(std::move(sleep)); }

    // --- Derived values.

    ActionStage stage() const;
    bool isBrief() const;
    bool isEmailDraftSurface() const;
    bool isCalendarInvitation() const;
    bool handsOffToPlan() const;
    std::optional<ActionJSON> value(const ActionInputField& field) const override;
    // The server's inputs, then the preview's present values, then the draft (null removing).
    std::map<QString, ActionJSON> fieldValues() const;
    qint64 elapsedMilliseconds() const;
    // The metric name of the loaded gate's kind; none for a kind without one.
    std::optional<QString> gateMetricName() const;
    // taskId, or taskId ":" actionId: names this surface through a browser sign-in and back.
    QString resumeToken() const;

    // --- Loading.

    // Starts over: a new epoch, the cached draft restored, the view decided again.
    QCoro::Task<void> load();
    // Fetches the view again under the current epoch.
    QCoro::Task<void> refresh();
    void apply(ActionOperationalizationView view);
    // Saves what is pending, then drops every reply still out.
    QCoro::Task<void> leave();
    void reportFirstUsefulUI();

    // --- Edits, saves, confirmation and execution.

    void update(QString key, std::optional<ActionJSON> value) override;
    // Saves the draft after every earlier save; true when it reached the backend.
    QCoro::Task<bool> saveNow();
    // The final control: save, confirm the preview when needed, execute. A press while one runs
    // does nothing.
    QCoro::Task<void> confirm();
    // Does nothing while the action is executing.
    QCoro::Task<void> execute();
    QCoro::Task<void> confirmPreview();
    void dismissResult();
    QCoro::Task<void> chooseRoute(std::optional<QString> override);
    // The final control runs.
    bool isConfirming() const { return confirming_; }

    // --- Gates.

    // Starts the connect flow of a "connect" or "upgrade_permission" gate.
    QCoro::Task<void> connect();
    // Takes a gate return meant for this surface; others are ignored.
    QCoro::Task<void> receiveGateReturn(ActionGateReturn gateReturn);

    // --- Device calendar, guidance and email writing.

    // The event the fields describe, in the model's time zone where they name none.
    std::optional<DeviceCalendarEvent> calendarEvent() const;
    // The event starts before now; false without one.
    bool isPastEvent() const;
    // Copies the event into the user's calendar; does nothing while a copy is being written.
    QCoro::Task<void> addToDeviceCalendar();
    QCoro::Task<void> loadGuidance();
    // Keeps the shown guidance with the task; only ready guidance with steps.
    QCoro::Task<void> saveGuidance();
    // Has the email written as a draft document, or else its body written into the preview.
    QCoro::Task<void> writeEmailDraft();
    // Writes the email's body into the "body" field and saves it; only on a preview.
    QCoro::Task<void> writeBody();
    // The action already has a body that is not blank.
    bool hasBodyText() const;
    // The user's note, trimmed; none when blank.
    std::optional<QString> emailNote() const;

    // --- The process-wide draft cache.

    static std::optional<std::map<QString, ActionJSON>> cachedDraft(const QString& key);
    static void clearDraftCache();
    // Empties the cache at every sign-out and account switch from now on; once per state.
    static void clearDraftCacheOnAccountChanges(AppState& state, AuthState& auth);

signals:
    void statusChanged();
    void viewChanged();
    void draftChanged();
    void fieldErrorsChanged();
    void noticeChanged();
    void errorMessageChanged();
    void gatePhaseChanged();
    void resultChanged();
    void confirmationVoidedChanged();
    void guidanceChanged();
    void routeOverrideChanged();
    void isSavingChanged();
    void isWritingBodyChanged();
    void emailIntentChanged();
    void emailIntentDoneChanged();
    void openedDraftAssetIdChanged();
    void deviceCalendarChanged();
    void epochChanged();
    void startedAtChanged();
    void reportedPreviewChanged();
    void saveTaskChanged();
    void debounceTaskChanged();
    void isConfirmingChanged();

private:
    struct SaveRun;

    void setView(std::optional<ActionOperationalizationView> view);
    void setDraft(std::map<QString, ActionJSON> draft);
    void setFieldErrors(QHash<QString, QString> errors);
    void setNotice(std::optional<QString> notice);
    void setErrorMessage(std::optional<QString> message);
    void setGatePhase(GatePhase phase);
    void setResult(std::optional<ActionExecutionResult> result);
    void setConfirmationVoided(bool voided);
    void setGuidance(GuidanceState guidance);
    void setRouteOverride(std::optional<QString> override);
    void setIsSaving(bool saving);
    void setOpenedDraftAssetId(std::optional<QString> id);
    void setDeviceCalendar(DeviceCalendarState state);
    void setEpoch(int epoch);
    void setStartedAt(QDateTime at);
    void setReportedPreview(bool reported);
    void setConfirming(bool confirming);
    int startEpoch();

    // The cache's and the journal's entries follow the draft: stored, or dropped when it is empty.
    void mirrorDraft();
    // The cache's draft, else the journal's: what the last model of this action left unsaved.
    std::map<QString, ActionJSON> leftDraft() const;
    void cancelDebounce();
    void scheduleSave();
    // One save of the draft as it is now; the chain in saveNow() orders them.
    QCoro::Task<bool> performSave();
    QCoro::Task<void> runFinalControl();
    void showFailure(const ActionAPIFailure& failure);
    void sendMetric(ActionClientMetrics metrics);
    DecideBody decideBody() const;
    VersionBody versionBody(QString inputVersion) const;

    const QString taskId_;
    const std::optional<QString> actionId_;
    const QString title_;
    Status status_ = Status::idle;
    std::optional<ActionOperationalizationView> view_;
    std::map<QString, ActionJSON> draft_;
    QHash<QString, QString> fieldErrors_;
    std::optional<QString> notice_;
    std::optional<QString> errorMessage_;
    GatePhase gatePhase_ = GatePhase::idle;
    std::optional<ActionExecutionResult> result_;
    bool confirmationVoided_ = false;
    GuidanceState guidance_;
    std::optional<QString> routeOverride_;
    bool isSaving_ = false;
    bool isWritingBody_ = false;
    QString emailIntent_;
    bool emailIntentDone_ = false;
    std::optional<QString> openedDraftAssetId_;
    DeviceCalendarState deviceCalendar_;
    const std::shared_ptr<ActionOperationalizing> client_;
    const std::shared_ptr<ActionGateConnecting> connector_;
    const std::shared_ptr<DeviceCalendarWriting> calendarWriter_;
    const DraftWaiter draftWaiter_;
    const std::chrono::milliseconds debounce_;
    const TimeZoneSource timeZone_;
    const Now now_;
    // The debounce after the last of a burst of edits.
    TypingSaveTimer typing_;
    std::shared_ptr<DraftJournal> journal_;
    int epoch_ = 0;
    QDateTime startedAt_;
    bool reportedPreview_ = false;
    std::shared_ptr<SaveRun> saveRun_;
    bool confirming_ = false;
    // Counts calendar writes, so a dropped outcome releases only its own write.
    int calendarWrite_ = 0;
};

} // namespace keldra
