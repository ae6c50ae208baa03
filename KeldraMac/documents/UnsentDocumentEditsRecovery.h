#pragma once

#include "storage/DraftJournal.h"

#include <QCoroTask>

#include <memory>
#include <optional>

namespace keldra {

class APIClient;
class AppDatabase;
class AppModel;

// Sends, at the next start, what the account's draft journal kept of documents a crash left
// unsaved: a document's text, an email draft's header fields, a notebook's cell texts. Each is
// sent once, as its screen would send it, and its entry goes once the backend holds that text; an
// entry that cannot be sent now is left for the screen or the next start. Each entry is claimed
// only at its turn and left alone when a screen took it up; a screen opened while it is on its way
// builds on it and saves once the claim goes, and the answer settles only what was read. An
// account switch waits until the last is answered. Main thread only.
class UnsentDocumentEditsRecovery {
public:
    static QCoro::Task<void> recover(std::shared_ptr<AppDatabase> database, std::shared_ptr<APIClient> client);
    // From now on, recovers the edits of each account database the program opens.
    static void followAccounts(AppModel& model);

    // The text a document's draft becomes over what the server holds now: the draft itself when
    // the server still holds its base, else the two merged, or the draft whole when the merge
    // fails; none when the server holds the draft already.
    static std::optional<QString> textOver(const DraftJournal::Draft& draft, const QString& server);

private:
    static QCoro::Task<void> sendText(std::shared_ptr<DraftJournal> journal, std::shared_ptr<APIClient> client,
                                      QString key);
    static QCoro::Task<void> sendHeaders(std::shared_ptr<DraftJournal> journal, std::shared_ptr<APIClient> client,
                                         QString key);
    static QCoro::Task<void> sendCells(std::shared_ptr<AppDatabase> database, std::shared_ptr<APIClient> client,
                                       QString key);
};

} // namespace keldra
