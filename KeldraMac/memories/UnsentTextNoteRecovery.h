#pragma once

#include <QCoroTask>

#include <memory>

namespace keldra {

class AppModel;
class DraftJournal;
class NoteSyncing;

// Makes the text notes whose creation a crash cut off, with the notes typed in them: the account's
// draft journal holds both until the backend does (the creation is idempotent, under the note's
// own id). Then sends the notes typed in any other memory and not sent before the crash. What
// cannot go now is left for the memory's screen or the next start. Main thread only.
class UnsentTextNoteRecovery {
public:
    static QCoro::Task<void> recover(std::shared_ptr<DraftJournal> journal, std::shared_ptr<NoteSyncing> notes);
    // From now on, recovers the notes of each account database the program opens.
    static void followAccounts(AppModel& model);

private:
    static QCoro::Task<void> recoverOne(std::shared_ptr<DraftJournal> journal, std::shared_ptr<NoteSyncing> notes,
                                        QString memoryId);
    static QCoro::Task<void> recoverNotes(std::shared_ptr<DraftJournal> journal, std::shared_ptr<NoteSyncing> notes,
                                          QString memoryId);
};

} // namespace keldra
