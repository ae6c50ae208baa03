// What AppState holds for screens that open later: pending notes, memory operations, briefings and
// plan steps.

#include "app/AppState.h"

#include <QUuid>

namespace keldra {

void AppState::setPendingTextNoteIds(std::set<QString> ids)
{
    assign(pendingTextNoteIds_, std::move(ids), &AppState::pendingTextNoteIdsChanged);
}

void AppState::setThreadUpdateNotes(std::map<QString, QString> notes)
{
    assign(threadUpdateNotes_, std::move(notes), &AppState::threadUpdateNotesChanged);
}

// Makes a fresh random id that is already marked pending when the caller gets it. Being new to the
// set, it always changes it, so the signal goes out without a comparison.
QString AppState::makeTrackingId()
{
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    pendingTextNoteIds_.insert(id);
    emit pendingTextNoteIdsChanged();
    return id;
}

// Registering a note again moves it to the new thread. The thread is stored before the note is
// marked pending, so whoever reacts to the pending change already finds it.
void AppState::registerThreadUpdateNote(const QString& noteId, const QString& threadId, bool markPending)
{
    std::map<QString, QString> notes = threadUpdateNotes_;
    notes[noteId] = threadId;
    setThreadUpdateNotes(std::move(notes));
    if (!markPending)
        return;
    std::set<QString> pending = pendingTextNoteIds_;
    pending.insert(noteId);
    setPendingTextNoteIds(std::move(pending));
}

void AppState::setPendingMemoryActions(std::map<QString, MacMemoryAction> actions)
{
    assign(pendingMemoryActions_, std::move(actions), &AppState::pendingMemoryActionsChanged);
}

void AppState::setPendingBriefingThreadId(std::optional<QString> threadId)
{
    assign(pendingBriefingThreadId_, std::move(threadId), &AppState::pendingBriefingThreadIdChanged);
}

void AppState::setPendingPlanSteps(std::map<QString, QString> steps)
{
    assign(pendingPlanSteps_, std::move(steps), &AppState::pendingPlanStepsChanged);
}

void AppState::openMemory(const QString& memoryId, MacMemoryAction action, const QString& title)
{
    // Queued before opening, so that the memory's screen can find the action at once. A second
    // action for the same memory replaces one not yet taken.
    auto actions = pendingMemoryActions_;
    actions[memoryId] = action;
    setPendingMemoryActions(std::move(actions));
    open(MacSection::memories, memoryId, title, MacViewHint::default_);
}

// Hands out an action once: it is removed as it is returned, so a second call gives nothing. An
// unknown id leaves the map alone and notifies nobody.
std::optional<AppState::MacMemoryAction> AppState::takePendingMemoryAction(const QString& memoryId)
{
    auto actions = pendingMemoryActions_;
    // The extracted node owns its value, which therefore outlives the map being moved away below.
    const auto node = actions.extract(memoryId);
    if (node.empty())
        return std::nullopt;
    setPendingMemoryActions(std::move(actions));
    return node.mapped();
}

std::optional<QString> AppState::takePendingPlanSteps(const QString& taskId)
{
    auto steps = pendingPlanSteps_;
    auto node = steps.extract(taskId);
    if (node.empty())
        return std::nullopt;
    // Stored before returning, so code run by the change signal no longer finds these steps and
    // cannot take them twice.
    setPendingPlanSteps(std::move(steps));
    return std::move(node.mapped());
}

} // namespace keldra
