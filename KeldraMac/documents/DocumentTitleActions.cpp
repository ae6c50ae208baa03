/*
 * Saves a document's new title or favourite mark through free coroutines that work on their own
 * copies of the ids and shared pointers, so they do not depend on the object that started them.
 * The class methods check the input, raise the saving flag for a rename and await these
 * coroutines. Both paths run writeAssetColumn and then sendQuietly, which swallow standard
 * exceptions, so a failed local write does not keep the request from being sent. Without a client
 * a rename stays local, while a favourite change does nothing at all.
 */
#include "documents/DocumentTitleActions.h"

#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "app/AppState.h"
#include "core/Detached.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "sync/ShapeSyncManager.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

namespace {

// One column of the document's local row; a failed write or a missing database leaves it as it was.
QCoro::Task<void> writeAssetColumn(std::shared_ptr<ShapeSyncManager> sync, QString sql, QVariant value, QString id)
{
    const std::shared_ptr<AppDatabase> database = sync ? sync->database() : nullptr;
    if (!database)
        co_return;
    // Captures by value, so the closure carries its own data into the queued write. The SQL must
    // have two placeholders: the new value first, the row id second.
    auto update = [sql, value, id](SQLite::Database& db) {
        SQLite::Statement statement(db, sql.toStdString());
        // A bool is bound as the integer 1 or 0, because its QVariant text would be "true" or
        // "false"; other values are bound as text.
        if (value.typeId() == QMetaType::Bool)
            statement.bind(1, value.toBool() ? 1 : 0);
        else
            statement.bind(1, value.toString().toStdString());
        statement.bind(2, id.toStdString());
        statement.exec();
    };
    try {
        co_await database->dbQueue()->writeAsync(std::move(update));
    } catch (const std::exception&) {
    }
}

// The backend's answer changes nothing here: the synced row brings what it kept.
QCoro::Task<void> sendQuietly(QCoro::Task<MutationResponse> request)
{
    try {
        co_await std::move(request);
    } catch (const std::exception&) {
    }
}

// Runs to its end even when the screen goes away meanwhile: the request follows the local change.
// Every argument of an awaited call is a named local (g++ 12 destroys converted temporaries there
// twice).
QCoro::Task<void> renameDocument(std::shared_ptr<ShapeSyncManager> sync, std::shared_ptr<APIClient> client,
                                 QPointer<AppState> appState, QString tabId, QString id, QString title)
{
    const QString sql = QStringLiteral("UPDATE asset SET title = ? WHERE id = ?");
    const QVariant value(title);
    co_await writeAssetColumn(sync, sql, value, id);
    // The QPointer is tested after the await, since the app state may have been destroyed while
    // the write was pending.
    if (appState)
        appState->updateTab(tabId, MacSection::write, id, id, title, std::nullopt);
    if (!client)
        co_return;
    auto renaming = DocumentEndpoints(*client).updateAsset(id, title);
    co_await sendQuietly(std::move(renaming));
}

// The client must not be null: it is dereferenced without a test, and setFavorite checks it
// beforehand.
QCoro::Task<void> markFavorite(std::shared_ptr<ShapeSyncManager> sync, std::shared_ptr<APIClient> client, QString id,
                               bool isFavorite)
{
    const QString sql = QStringLiteral("UPDATE asset SET isFavorite = ? WHERE id = ?");
    const QVariant value(isFavorite);
    co_await writeAssetColumn(sync, sql, value, id);
    auto marking = DocumentEndpoints(*client).setAssetFavorite(id, isFavorite);
    co_await sendQuietly(std::move(marking));
}

} // namespace

DocumentTitleActions::DocumentTitleActions(QString assetId, QString tabId, AppState* appState,
                                           std::shared_ptr<APIClient> client, std::shared_ptr<ShapeSyncManager> sync,
                                           QObject* parent)
    : QObject(parent)
    , assetId_(std::move(assetId))
    , tabId_(std::move(tabId))
    , appState_(appState)
    , client_(std::move(client))
    , sync_(std::move(sync))
{
}

void DocumentTitleActions::setIsSaving(bool saving)
{
    if (saving == isSaving_)
        return;
    isSaving_ = saving;
    emit isSavingChanged();
}

QCoro::Task<void> DocumentTitleActions::commitRename(QString title)
{
    const QString trimmed = title.trimmed();
    // Leaves before the saving flag is raised, so a blank title causes no signal.
    if (trimmed.isEmpty())
        co_return;
    setIsSaving(true);
    const Bound bound(this);
    co_await bound(renameDocument(sync_, client_, appState_, tabId_, assetId_, trimmed));
    setIsSaving(false);
}

QCoro::Task<void> DocumentTitleActions::setFavorite(bool isFavorite)
{
    if (client_)
        co_await markFavorite(sync_, client_, assetId_, isFavorite);
}

} // namespace keldra
