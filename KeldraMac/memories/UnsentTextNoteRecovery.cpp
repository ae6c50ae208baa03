#include "memories/UnsentTextNoteRecovery.h"

#include "app/AccountDatabaseFollower.h"
#include "auth/LocalWork.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "documents/EditedText.h"
#include "recording/NoteSyncing.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"

#include <QDebug>

#include <stdexcept>

namespace keldra {

namespace {

const QString recoveryTag = QStringLiteral("UnsentTextNoteRecovery");

} // namespace

QCoro::Task<void> UnsentTextNoteRecovery::recover(std::shared_ptr<DraftJournal> journal, std::shared_ptr<NoteSyncing> notes)
{
    if (!journal || !notes)
        co_return;
    // Every request goes through the client of this account: an account switch waits for the last.
    const std::shared_ptr<void> lease = LocalWork::held(LocalWork::Kind::sendingEdits);
    for (const QString& key : journal->keys(DraftJournal::textNoteCreationPrefix)) {
        try {
            co_await recoverOne(journal, notes, key.mid(DraftJournal::textNoteCreationPrefix.size()));
        } catch (...) {
            // Left in the journal: the next start tries again.
            qWarning().noquote() << "[UnsentTextNoteRecovery] A text note could not be made yet:"
                                 << describe(std::current_exception());
        }
    }
    const QString notesPrefix = DraftJournal::memoryNotesKey(QString());
    for (const QString& key : journal->keys(notesPrefix)) {
        const QString memoryId = key.mid(notesPrefix.size());
        // A note the backend does not know yet waits for its creation, above or at the next start.
        if (journal->read(DraftJournal::textNoteCreationKey(memoryId)) || !journal->claim(key))
            continue;
        try {
            co_await recoverNotes(journal, notes, memoryId);
        } catch (...) {
            // Left in the journal: the memory's screen takes it up when opened, or the next start.
            // Also when the backend knows no such memory: a recording cut off is committed later.
            qWarning().noquote() << "[UnsentTextNoteRecovery] A memory's notes were kept for later:"
                                 << describe(std::current_exception());
        }
        journal->release(key);
    }
}

// The notes typed before the crash, laid over what the backend holds as the memory's screen lays a
// server text over its edits. A conflict waits for the screen, which shows it.
QCoro::Task<void> UnsentTextNoteRecovery::recoverNotes(std::shared_ptr<DraftJournal> journal,
                                                      std::shared_ptr<NoteSyncing> notes, QString memoryId)
{
    const QString key = DraftJournal::memoryNotesKey(memoryId);
    const std::optional<DraftJournal::Draft> typed = journal->read(key);
    if (!typed)
        co_return;
    auto reading = notes->memoryNotes(memoryId);
    const QString server = (co_await std::move(reading)).value_or(QString());
    EditedText edited;
    edited.base = typed->base;
    edited.local = typed->text;
    if (edited.absorb(server, Clock::system().now()) == EditedText::AbsorbOutcome::conflict)
        co_return;
    if (edited.local != server) {
        auto saving = notes->setMemoryNotes(memoryId, edited.local);
        if (!(co_await std::move(saving)).success)
            throw std::runtime_error("the backend did not take the notes");
    }
    // Only what was read goes: text a screen wrote since stays for it.
    if (journal->read(key) == typed)
        journal->remove(key);
}

QCoro::Task<void> UnsentTextNoteRecovery::recoverOne(std::shared_ptr<DraftJournal> journal,
                                                    std::shared_ptr<NoteSyncing> notes, QString memoryId)
{
    const QString notesKey = DraftJournal::memoryNotesKey(memoryId);
    const std::optional<DraftJournal::Draft> typed = journal->read(notesKey);
    // A note left before anything was typed in it is not made afterwards.
    if (typed && !typed->text.trimmed().isEmpty()) {
        // The note's screen, opened first, makes and saves it itself; opened later, it leaves this.
        if (!journal->claim(notesKey))
            co_return;
        const std::shared_ptr<void> claimed(nullptr, [journal, notesKey](void*) { journal->release(notesKey); });
        co_await notes->createTextNote(memoryId);
        co_await notes->setMemoryNotes(memoryId, typed->text);
        journal->settle(notesKey, typed->text);
        // The screen would have titled the note after its notes when it was left.
        try {
            co_await notes->nameTextNote(memoryId);
        } catch (...) {
        }
    }
    journal->remove(DraftJournal::textNoteCreationKey(memoryId));
}

void UnsentTextNoteRecovery::followAccounts(AppModel& model)
{
    followAccountDatabases(model, [](std::shared_ptr<AppDatabase> database, std::shared_ptr<APIClient> client) {
        if (!client)
            return;
        detach([journal = database->drafts(), notes = NoteSyncing::through(std::move(client))]() {
            return recover(journal, notes);
        }, recoveryTag);
    });
}

} // namespace keldra
