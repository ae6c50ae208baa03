#include "documents/UnsentDocumentEditsRecovery.h"

#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "api/catalog/NotebookCellEndpoints.h"
#include "api/models/CellOpRequest.h"
#include "app/AccountDatabaseFollower.h"
#include "auth/LocalWork.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "documents/ThreeWayMerge.h"
#include "email/EmailHeadersJournal.h"
#include "notebooks/NotebookCellDrafts.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <QDebug>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <stdexcept>
#include <utility>

namespace keldra {

namespace {

const QString recoveryTag = QStringLiteral("UnsentDocumentEditsRecovery");

QString idOf(const QString& key, const QString& prefix)
{
    return key.mid(prefix.size());
}

void requireSuccess(const MutationResponse& reply)
{
    if (!reply.success)
        throw std::runtime_error("the backend did not take the change");
}

// The entry goes once the backend holds what was read of it; text written here since stays.
void settleRead(DraftJournal& journal, const QString& key, const DraftJournal::Draft& read)
{
    if (journal.read(key) == read)
        journal.remove(key);
}

// A screen wrote the entry since it was read: its newer text goes instead, by the screen or next.
struct ChangedSinceRead : std::runtime_error {
    ChangedSinceRead() : std::runtime_error("the item's screen took the text up") {}
};

void requireUnchanged(const DraftJournal& journal, const QString& key, const DraftJournal::Draft& read)
{
    if (journal.read(key) != read)
        throw ChangedSinceRead();
}

void requireCellUnchanged(const DraftJournal& journal, const QString& key, const QString& cellId,
                          const NotebookCellDraft& read)
{
    const std::optional<DraftJournal::Draft> current = journal.read(key);
    const NotebookCellDrafts cells = current ? notebookCellDrafts(current->text) : NotebookCellDrafts{};
    if (const auto cell = cells.find(cellId); cell == cells.end() || cell->second != read)
        throw ChangedSinceRead();
}

bool changedSinceRead(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const ChangedSinceRead&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The backend holds the cell's draft, one revision on: the entry lets it go, and text a screen typed
// over it since is saved against that revision.
void settleCell(DraftJournal& journal, const QString& key, const QString& cellId, const NotebookCellDraft& sent)
{
    const std::optional<DraftJournal::Draft> current = journal.read(key);
    if (!current)
        return;
    NotebookCellDrafts cells = notebookCellDrafts(current->text);
    const auto cell = cells.find(cellId);
    if (cell == cells.end() || cell->second.revision != sent.revision)
        return;
    if (cell->second.text == sent.text)
        cells.erase(cell);
    else
        cell->second.revision = nextRevision(sent.revision);
    if (cells.empty())
        journal.remove(key);
    else
        journal.write(key, {notebookCellDraftsText(cells), current->base});
}

// The backend holds the header fields sent: the entry keeps only what still differs from them.
void settleHeaders(DraftJournal& journal, const QString& key, const EmailHeaderEdits& sent)
{
    const std::optional<DraftJournal::Draft> current = journal.read(key);
    if (!current)
        return;
    const QString settled = emailHeadersSettledBase(current->base, sent);
    if (journaledHeaderChanges(current->text, settled) == EmailHeaderEdits{})
        journal.remove(key);
    else
        journal.write(key, {current->text, settled});
}

// The cell's text as the local row holds it, when that row is at least at the draft's revision:
// a save made before the crash may have landed already.
std::optional<QString> heldSource(SQLite::Database& db, const QString& assetId, const QString& cellId, qint64 revision)
{
    SQLite::Statement query(db, "SELECT source, revision FROM notebook_cell WHERE assetId = ? AND id = ?");
    query.bind(1, assetId.toStdString());
    query.bind(2, cellId.toStdString());
    if (!query.executeStep() || query.getColumn(1).getInt64() < revision)
        return std::nullopt;
    return QString::fromStdString(query.getColumn(0).getString());
}

QCoro::Task<std::optional<QString>> readHeldSource(std::shared_ptr<AppDatabase> database, QString assetId,
                                                   QString cellId, qint64 revision)
{
    auto reading = database->dbQueue()->readAsync([assetId, cellId, revision](SQLite::Database& db) {
        return heldSource(db, assetId, cellId, revision);
    });
    co_return co_await std::move(reading);
}

} // namespace

std::optional<QString> UnsentDocumentEditsRecovery::textOver(const DraftJournal::Draft& draft, const QString& server)
{
    if (ThreeWayMerge::equivalent(draft.text, server))
        return std::nullopt;
    if (ThreeWayMerge::equivalent(draft.base, server))
        return draft.text;
    return ThreeWayMerge::merge(draft.base, draft.text, server).value_or(draft.text);
}

QCoro::Task<void> UnsentDocumentEditsRecovery::recover(std::shared_ptr<AppDatabase> database,
                                                      std::shared_ptr<APIClient> client)
{
    if (!database || !client)
        co_return;
    const std::shared_ptr<DraftJournal> journal = database->drafts();
    const QString textPrefix = DraftJournal::documentKey(QString());
    const QString headersPrefix = DraftJournal::emailHeadersKey(QString());
    // Every request goes through the client of this account: an account switch waits for the last.
    const std::shared_ptr<void> lease = LocalWork::held(LocalWork::Kind::sendingEdits);
    QStringList keys;
    for (const QString& prefix : {textPrefix, headersPrefix, DraftJournal::notebookCellsKey(QString())})
        keys += journal->keys(prefix);
    for (const QString& key : keys) {
        // Claimed only at its turn: a screen opened before takes the entry up and saves it itself.
        if (!journal->claim(key))
            continue;
        // A screen left during the turn leaves its newer text in the journal: it goes next, once,
        // and so on until the entry is settled or a screen shows it.
        for (bool first = true;; first = false) {
            const std::optional<DraftJournal::Draft> atTurn = journal->read(key);
            if (!atTurn || (!first && journal->isTakenUp(key)))
                break;
            std::exception_ptr failure;
            if (key.startsWith(textPrefix))
                co_await keepingFailure(sendText(journal, client, key), failure);
            else if (key.startsWith(headersPrefix))
                co_await keepingFailure(sendHeaders(journal, client, key), failure);
            else
                co_await keepingFailure(sendCells(database, client, key), failure);
            if (failure && isServerStatus(failure, 404)) {
                qInfo().noquote() << "[UnsentDocumentEditsRecovery] Dropped, the item is gone:" << key.section(u':', 0, 0);
                // Only what was read: text a screen wrote since stays for it.
                settleRead(*journal, key, *atTurn);
                break;
            }
            // Text a screen wrote and left during the turn goes next; a screen still showing it saves it.
            if (failure && changedSinceRead(failure))
                continue;
            if (failure) {
                // Left in the journal: the screen takes it up when opened, or the next start sends it.
                qWarning().noquote() << "[UnsentDocumentEditsRecovery] Kept for later:" << key.section(u':', 0, 0)
                                     << describe(failure);
                break;
            }
            // A screen still showing the item saves what it wrote itself once the entry is let go;
            // an entry the turn left as it was waits for the next start.
            if (journal->isTakenUp(key) || journal->read(key) == atTurn)
                break;
        }
        journal->release(key);
    }
}

QCoro::Task<void> UnsentDocumentEditsRecovery::sendText(std::shared_ptr<DraftJournal> journal,
                                                       std::shared_ptr<APIClient> client, QString key)
{
    const std::optional<DraftJournal::Draft> draft = journal->read(key);
    if (!draft)
        co_return;
    const QString assetId = idOf(key, DraftJournal::documentKey(QString()));
    const DocumentEndpoints documents(*client);
    auto reading = documents.asset(assetId);
    const AssetDetailResponse asset = co_await std::move(reading);
    if (const std::optional<QString> text = textOver(*draft, asset.content.value_or(QString()))) {
        requireUnchanged(*journal, key, *draft);
        auto saving = documents.setAssetContent(assetId, *text);
        requireSuccess(co_await std::move(saving));
    }
    settleRead(*journal, key, *draft);
}

QCoro::Task<void> UnsentDocumentEditsRecovery::sendHeaders(std::shared_ptr<DraftJournal> journal,
                                                          std::shared_ptr<APIClient> client, QString key)
{
    const std::optional<DraftJournal::Draft> draft = journal->read(key);
    if (!draft)
        co_return;
    // Only the fields changed before the crash, as the headers' own save sends them.
    const EmailHeaderEdits changes = journaledHeaderChanges(draft->text, draft->base);
    if (changes == EmailHeaderEdits{}) {
        settleRead(*journal, key, *draft);
        co_return;
    }
    const DocumentEndpoints documents(*client);
    auto saving = documents.setAssetEmailHeaders(idOf(key, DraftJournal::emailHeadersKey(QString())), changes);
    requireSuccess(co_await std::move(saving));
    settleHeaders(*journal, key, changes);
}

QCoro::Task<void> UnsentDocumentEditsRecovery::sendCells(std::shared_ptr<AppDatabase> database,
                                                        std::shared_ptr<APIClient> client, QString key)
{
    const std::shared_ptr<DraftJournal> journal = database->drafts();
    const std::optional<DraftJournal::Draft> entry = journal->read(key);
    if (!entry)
        co_return;
    const QString assetId = idOf(key, DraftJournal::notebookCellsKey(QString()));
    const NotebookCellEndpoints cells(*client);
    const NotebookCellDrafts read = notebookCellDrafts(entry->text);
    // Only blank cells: nothing to bring back.
    if (read.empty())
        settleRead(*journal, key, *entry);
    std::exception_ptr failure;
    for (const auto& [cellId, draft] : read) {
        auto reading = readHeldSource(database, assetId, cellId, draft.revision);
        const std::optional<QString> held = co_await std::move(reading);
        if (held != draft.text) {
            requireCellUnchanged(*journal, key, cellId, draft);
            CellOpRequest update;
            update.op = QStringLiteral("update");
            update.id = cellId;
            // Against the revision it was typed over: a change made elsewhere since is refused, and
            // the cell's screen shows it when opened.
            update.revision = draft.revision;
            update.source = draft.text;
            std::vector<CellOpRequest> ops{std::move(update)};
            std::optional<QStringList> written;
            std::exception_ptr refused;
            auto sending = cells.applyCellOps(assetId, std::move(ops));
            co_await keepingFailure(std::move(sending), written, refused);
            if (refused) {
                failure = refused;
                continue;
            }
        }
        settleCell(*journal, key, cellId, draft);
    }
    if (failure)
        std::rethrow_exception(failure);
}

void UnsentDocumentEditsRecovery::followAccounts(AppModel& model)
{
    followAccountDatabases(model, [](std::shared_ptr<AppDatabase> database, std::shared_ptr<APIClient> client) {
        if (!client)
            return;
        detach([database = std::move(database), client = std::move(client)]() { return recover(database, client); },
               recoveryTag);
    });
}

} // namespace keldra
