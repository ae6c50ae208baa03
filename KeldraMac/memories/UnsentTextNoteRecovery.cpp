#include "memories/UnsentTextNoteRecovery.h"

#include "app/AccountDatabaseFollower.h"
#include "auth/LocalWork.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "recording/NoteSyncing.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"

#include <QDebug>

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
