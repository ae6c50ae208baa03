// The account's side of the window's state: services, hand-offs to screens that open later (pending
// notes, memory operations, briefings and plan steps), the recording fields and today's digest.

#include "app/AccountState.h"

#include "providers/CalendarSettingsModel.h"
#include "settings/InboxDepthSetting.h"

#include <QUuid>

namespace keldra {

// The two setting models are children of this object, which deletes them. The session id starts as
// a fresh random UUID, not a null one.
AccountState::AccountState(QObject* parent)
    : QObject(parent)
    , inboxDepth_(new InboxDepthSetting(this))
    , calendarSettings_(new CalendarSettingsModel(this))
    , recordingSessionId_(QUuid::createUuid())
{
}

// Keeps a plain pointer and takes no ownership; null clears it.
void AccountState::setAssetsService(AssetsService* service)
{
    assign(assetsService_, service, &AccountState::assetsServiceChanged);
}

void AccountState::setTasksService(TasksService* service)
{
    assign(tasksService_, service, &AccountState::tasksServiceChanged);
}

// None and an empty string are different values here, so going from one to the other notifies.
void AccountState::setHomeLoadedAccount(std::optional<QString> account)
{
    assign(homeLoadedAccount_, std::move(account), &AccountState::homeLoadedAccountChanged);
}

void AccountState::setTodayDigestDate(std::optional<QString> date)
{
    assign(todayDigestDate_, std::move(date), &AccountState::todayDigestDateChanged);
}

void AccountState::setTodayDigestChecked(bool checked)
{
    assign(todayDigestChecked_, checked, &AccountState::todayDigestCheckedChanged);
}

void AccountState::setRecordingSessionId(QUuid id)
{
    assign(recordingSessionId_, id, &AccountState::recordingSessionIdChanged);
}

void AccountState::setRecordingTabId(std::optional<QString> tabId)
{
    assign(recordingTabId_, std::move(tabId), &AccountState::recordingTabIdChanged);
}

void AccountState::setRecordingTemplateId(std::optional<QString> templateId)
{
    assign(recordingTemplateId_, std::move(templateId), &AccountState::recordingTemplateIdChanged);
}

void AccountState::setPreferredRecordingDeviceUID(std::optional<QString> uid)
{
    assign(preferredRecordingDeviceUID_, std::move(uid), &AccountState::preferredRecordingDeviceUIDChanged);
}

void AccountState::setActiveTranscriptId(std::optional<QString> transcriptId)
{
    assign(activeTranscriptId_, std::move(transcriptId), &AccountState::activeTranscriptIdChanged);
}

// Does not use assign(), which would emit right after storing and leave no place for the hook. A
// second true in a row returns early, so the hook runs once per change.
void AccountState::setIsRecording(bool recording)
{
    if (recording == isRecording_)
        return;
    // Stored first, so a hook that reads isRecording() already sees the new value.
    isRecording_ = recording;
    if (recordingHook_)
        recordingHook_(recording);
    emit isRecordingChanged();
}

void AccountState::setPendingTextNoteIds(std::set<QString> ids)
{
    assign(pendingTextNoteIds_, std::move(ids), &AccountState::pendingTextNoteIdsChanged);
}

void AccountState::setThreadUpdateNotes(std::map<QString, QString> notes)
{
    assign(threadUpdateNotes_, std::move(notes), &AccountState::threadUpdateNotesChanged);
}

// Inserts in place and emits without comparing, since a fresh random UUID is new to the set.
QString AccountState::makeTrackingId()
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    pendingTextNoteIds_.insert(id);
    emit pendingTextNoteIdsChanged();
    return id;
}

// Edits copies because the setters compare old with new: a change made directly in the field would
// leave no difference and send no signal. With n1 linked to t1, registering n1 for t2 replaces the
// link, while registering it for t1 again stays silent.
void AccountState::registerThreadUpdateNote(const QString& noteId, const QString& threadId, bool markPending)
{
    std::map<QString, QString> notes = threadUpdateNotes_;
    notes[noteId] = threadId;
    setThreadUpdateNotes(std::move(notes));
    if (!markPending)
        return;
    // The link is stored before the note becomes pending, so a slot on pendingTextNoteIdsChanged
    // can already find the thread.
    std::set<QString> pending = pendingTextNoteIds_;
    pending.insert(noteId);
    setPendingTextNoteIds(std::move(pending));
}

void AccountState::setPendingMemoryActions(std::map<QString, MacMemoryAction> actions)
{
    assign(pendingMemoryActions_, std::move(actions), &AccountState::pendingMemoryActionsChanged);
}

void AccountState::setPendingBriefingThreadId(std::optional<QString> threadId)
{
    assign(pendingBriefingThreadId_, std::move(threadId), &AccountState::pendingBriefingThreadIdChanged);
}

// Keyed by task id, which is how takePendingPlanSteps() looks the steps up.
void AccountState::setPendingPlanSteps(std::map<QString, QString> steps)
{
    assign(pendingPlanSteps_, std::move(steps), &AccountState::pendingPlanStepsChanged);
}

// extract() moves the entry out of a copy of the map, so the value stays alive in the node while
// the shortened map goes back through the setter. The field is updated before the signal, so a
// slot that asks for the same id again gets none. An unknown id returns none and notifies nobody.
std::optional<AccountState::MacMemoryAction> AccountState::takePendingMemoryAction(const QString& memoryId)
{
    auto actions = pendingMemoryActions_;
    const auto node = actions.extract(memoryId);
    if (node.empty())
        return std::nullopt;
    setPendingMemoryActions(std::move(actions));
    return node.mapped();
}

std::optional<QString> AccountState::takePendingPlanSteps(const QString& taskId)
{
    auto steps = pendingPlanSteps_;
    auto node = steps.extract(taskId);
    if (node.empty())
        return std::nullopt;
    setPendingPlanSteps(std::move(steps));
    return std::move(node.mapped());
}

} // namespace keldra
