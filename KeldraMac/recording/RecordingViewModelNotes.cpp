// Notes typed during a recording, saved a short while after the last edit and retried while the
// recording runs.

#include "recording/RecordingViewModel.h"

#include "core/Detached.h"
#include "recording/NoteSyncing.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"

namespace keldra {

void RecordingViewModel::updateNotes(QString text)
{
    if (text == editedNotes_.local)
        return;
    EditedText notes = editedNotes_;
    notes.local = std::move(text);
    setEditedNotes(std::move(notes));
    scheduleNotesSave(notesDebounce_);
}

// Under the memory's own key: after a crash the memory's screen finds them and sends them.
void RecordingViewModel::journalNotes() const
{
    if (!database_ || !memoryId_)
        return;
    const QString key = DraftJournal::memoryNotesKey(*memoryId_);
    if (editedNotes_.local != editedNotes_.base)
        database_->drafts()->write(key, {editedNotes_.local, editedNotes_.base});
    else
        database_->drafts()->remove(key);
}

void RecordingViewModel::scheduleNotesSave(std::chrono::milliseconds after)
{
    if (editedNotes_.local != editedNotes_.base)
        notesSave_.edited(after);
    else
        notesSave_.stop();
}

void RecordingViewModel::runScheduledNotesSave()
{
    notesSave_.stop();
    detach(
        this,
        [this](Bound bound) -> QCoro::Task<void> {
            const bool saved = co_await bound(saveNotes());
            // A schedule made meanwhile replaced this save, and a stopped recording retries nothing.
            if (!saved && !notesSave_.isWaiting() && isRecording_)
                scheduleNotesSave(notesRetryDelay_);
        },
        QStringLiteral("RecordingViewModel"));
}

QCoro::Task<bool> RecordingViewModel::saveNotes()
{
    if (!memoryId_ || !notesService_)
        co_return false;
    if (editedNotes_.local == editedNotes_.base)
        co_return true;
    const Bound bound(this);
    const QString sent = editedNotes_.local;
    const bool saved = co_await bound(sendNotes(notesService_, *memoryId_, sent));
    if (!saved)
        co_return false;
    EditedText notes = editedNotes_;
    notes.advanceBase(sent, clock_.now());
    setEditedNotes(std::move(notes));
    if (editedNotes_.local != editedNotes_.base && isRecording_)
        scheduleNotesSave(notesDebounce_);
    co_return true;
}

QCoro::Task<bool> RecordingViewModel::sendNotes(std::shared_ptr<NoteSyncing> service, QString memoryId, QString notes)
{
    try {
        co_await service->setMemoryNotes(memoryId, notes);
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

} // namespace keldra
