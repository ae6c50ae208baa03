/*
 * Carries out the user's actions on work items, showing the result locally before the server has
 * agreed. Most actions write the new value to the local database, send the request, and on failure
 * write the remembered value back. They answer an empty optional for success and a sentence for
 * the user otherwise. Local writes swallow standard exceptions, so a database that fails or is
 * absent does not stop the request. Moving to the trash is the exception: it leaves both sides to
 * ActionDrafts.
 */
#include "work/WorkActions.h"

#include "actions/ActionDrafts.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/AccountEndpoints.h"
#include "api/catalog/DocumentEndpoints.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace keldra {

namespace {

// Start "Couldn't archive" and title Notes give: Couldn't archive “Notes”. Check your connection
// and try again.
QString retrySentence(const QString& start, const QString& title)
{
    return start + QStringLiteral(" \u201C") + title + QStringLiteral("\u201D. Check your connection and try again.");
}

} // namespace

WorkActions::WorkActions(std::shared_ptr<APIClient> api, std::shared_ptr<AppDatabase> database)
    : api_(std::move(api))
    , database_(std::move(database))
{
}

// Picks out the server's own explanation of a 409, first from the decoded payload, then from the
// "error" field of the raw body. Any other failure, such as a 500, gives an empty optional, and
// the caller uses its general sentence. The pointer must hold an exception, since rethrowing a
// null one is undefined.
std::optional<QString> WorkActions::conflictMessage(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& failure) {
        if (failure.kind() != APIError::Kind::serverError || failure.statusCode() != 409)
            return std::nullopt;
        if (failure.payload() && failure.payload()->message && !failure.payload()->message->isEmpty())
            return failure.payload()->message;
        if (!failure.serverMessage())
            return std::nullopt;
        // A body that is not a JSON object parses to an empty object, so the text is empty and no
        // message is returned.
        const QJsonObject body = QJsonDocument::fromJson(failure.serverMessage()->toUtf8()).object();
        const QString text = body.value(QStringLiteral("error")).toString();
        return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    } catch (...) {
        return std::nullopt;
    }
}

QCoro::Task<void> WorkActions::writeFavorite(QString assetId, bool isFavorite) const
{
    if (!database_)
        co_return;
    // The values are captured by copy, so the update does not depend on this coroutine's
    // parameters when the database runs it.
    auto update = [assetId, isFavorite](SQLite::Database& db) {
        SQLite::Statement statement(db, "UPDATE asset SET isFavorite = ? WHERE id = ?");
        statement.bind(1, isFavorite ? 1 : 0);
        statement.bind(2, assetId.toStdString());
        statement.exec();
    };
    try {
        co_await database_->dbQueue()->writeAsync(std::move(update));
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> WorkActions::writeDraftStates(DraftStates states) const
{
    // Callers may pass an empty map, for instance when no asset had to change; then no write is
    // queued.
    if (!database_ || states.empty())
        co_return;
    // The pool's write is one transaction already.
    auto update = [states](SQLite::Database& db) {
        SQLite::Statement statement(db, "UPDATE asset SET draftState = ? WHERE id = ?");
        // One prepared statement serves all assets. A missing state binds NULL, which is how a
        // draft state is cleared or an originally absent one is put back. The reset is needed
        // before the next round can bind again.
        for (const auto& [id, state] : states) {
            if (state)
                statement.bind(1, state->toStdString());
            else
                statement.bind(1);
            statement.bind(2, id.toStdString());
            statement.exec();
            statement.reset();
        }
    };
    try {
        co_await database_->dbQueue()->writeAsync(std::move(update));
    } catch (const std::exception&) {
    }
}

// The old flag is kept for the undo. A reply that arrives without success takes the same way out
// as an exception: the flag is written back and a sentence returned.
QCoro::Task<std::optional<QString>> WorkActions::toggleFavorite(WorkTarget target) const
{
    const WorkAsset asset = target.asset();
    const bool was = asset.isFavorite;
    co_await writeFavorite(asset.id, !was);
    try {
        auto marking = DocumentEndpoints(client()).setAssetFavorite(asset.id, !was);
        const MutationResponse reply = co_await std::move(marking);
        if (reply.success)
            co_return std::nullopt;
    } catch (const std::exception&) {
    }
    co_await writeFavorite(asset.id, was);
    co_return retrySentence(was ? QStringLiteral("Couldn't unfavorite") : QStringLiteral("Couldn't favorite"),
                            asset.displayTitle());
}

// Throws rather than returning null, so that a missing client ends up in the callers' catch blocks
// and their local changes are undone like after any failed request.
const APIClient& WorkActions::client() const
{
    if (!api_)
        throw std::runtime_error("no client");
    return *api_;
}

QCoro::Task<void> WorkActions::writeTaskStatus(QString taskId, QString status) const
{
    if (!database_)
        co_return;
    auto update = [taskId, status](SQLite::Database& db) {
        SQLite::Statement statement(db, "UPDATE task SET status = ? WHERE id = ?");
        statement.bind(1, status.toStdString());
        statement.bind(2, taskId.toStdString());
        statement.exec();
    };
    try {
        co_await database_->dbQueue()->writeAsync(std::move(update));
    } catch (const std::exception&) {
    }
}

QCoro::Task<std::optional<QString>> WorkActions::markDone(WorkTarget target) const
{
    const WorkAsset asset = target.asset();
    // Built before the await: a braced list inside it trips the compiler's coroutine lowering.
    DraftStates done;
    done[asset.id] = QStringLiteral("archived");
    DraftStates prior;
    // May hold an empty state, which the undo writes back as NULL.
    prior[asset.id] = asset.draftState;
    co_await writeDraftStates(std::move(done));
    std::exception_ptr error;
    try {
        auto marking = DocumentEndpoints(client()).markDone(asset.id);
        co_await std::move(marking);
        co_return std::nullopt;
    } catch (...) {
        // C++ does not allow co_await inside a catch block, so the exception is saved here and the
        // undo runs after it.
        error = std::current_exception();
    }
    co_await writeDraftStates(std::move(prior));
    co_return conflictMessage(error).value_or(QStringLiteral("Couldn't mark \u201C") + asset.displayTitle()
                                              + QStringLiteral("\u201D done. Check your connection and try again."));
}

// Runs inside archive's try block, so a throw here undoes the whole row. After a reply, only
// assets the server did not name get their prior state back: with a, b and c changed and a and c
// in the reply, b alone is restored.
QCoro::Task<void> WorkActions::archiveRow(const WorkRow& row, DraftStates prior) const
{
    auto archiving = DocumentEndpoints(client()).archiveRow(row.root.id);
    const WorkRowArchived reply = co_await std::move(archiving);
    // An empty list says nothing about which assets stayed: all stay archived here.
    if (!reply.archivedAssetIds.isEmpty()) {
        DraftStates left;
        for (const auto& [id, state] : prior)
            if (!reply.archivedAssetIds.contains(id))
                left[id] = state;
        co_await writeDraftStates(std::move(left));
    }
    // The task's local status waits for the server's word that the task was completed, so no undo
    // is needed for it.
    if (reply.completedTask && row.taskId)
        co_await writeTaskStatus(*row.taskId, QStringLiteral("DONE"));
}

QCoro::Task<std::optional<QString>> WorkActions::archive(WorkTarget target) const
{
    // A child target touches that one asset; a row target touches every asset of the row.
    const std::vector<WorkAsset> candidates = target.child ? std::vector{*target.child} : workRowAllAssets(target.item.row);
    DraftStates prior;
    DraftStates archived;
    for (const WorkAsset& asset : candidates) {
        // Settled assets enter neither map, so the undo cannot alter them.
        if (asset.isSettled())
            continue;
        // The first occurrence's state is the one to put back.
        prior.try_emplace(asset.id, asset.draftState);
        archived[asset.id] = QStringLiteral("archived");
    }
    co_await writeDraftStates(archived);
    std::exception_ptr error;
    try {
        if (target.isRow()) {
            co_await archiveRow(target.item.row, prior);
        } else {
            auto archiving = DocumentEndpoints(client()).archiveAsset(target.child->id);
            co_await std::move(archiving);
        }
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    co_await writeDraftStates(prior);
    co_return conflictMessage(error).value_or(retrySentence(QStringLiteral("Couldn't archive"), target.asset().displayTitle()));
}

// Sends the requests one after another. A failure is noted and the rest still run, so the result
// lists just the ids that could not be restored, and is empty when all went through.
QCoro::Task<QStringList> WorkActions::restoreEach(QStringList ids) const
{
    QStringList refused;
    for (const QString& id : ids) {
        try {
            auto restoring = DocumentEndpoints(client()).unarchiveAsset(id);
            co_await std::move(restoring);
        } catch (...) {
            refused << id;
        }
    }
    co_return refused;
}

// The ids are the assets already cleared locally; those that turn out not to be restored must be
// marked archived again. If ids are a, b and c and the reply names a and b, c is set back and the
// answer is still success.
QCoro::Task<std::optional<QString>> WorkActions::restoreRow(const WorkRow& row, QStringList ids, QString fallback) const
{
    auto restoring = DocumentEndpoints(client()).restoreRow(row.root.id);
    const WorkRowRestored reply = co_await std::move(restoring);
    if (reply.reopenedTask && row.taskId)
        co_await writeTaskStatus(*row.taskId, QStringLiteral("IN_PROGRESS"));
    DraftStates back;
    // A reply naming no assets, while some were expected, leads to one request per asset. Here any
    // refusal makes the answer the fallback sentence, though the assets that did succeed stay
    // restored.
    if (reply.restoredAssetIds.isEmpty() && !ids.isEmpty()) {
        auto each = restoreEach(ids);
        const QStringList refused = co_await std::move(each);
        for (const QString& id : refused)
            back[id] = QStringLiteral("archived");
        co_await writeDraftStates(std::move(back));
        co_return refused.isEmpty() ? std::nullopt : std::optional<QString>(fallback);
    }
    // Assets the backend left archived go back quietly.
    for (const QString& id : ids)
        if (!reply.restoredAssetIds.contains(id))
            back[id] = QStringLiteral("archived");
    co_await writeDraftStates(std::move(back));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> WorkActions::unarchive(WorkTarget target) const
{
    const QString fallback = retrySentence(QStringLiteral("Couldn't unarchive"), target.asset().displayTitle());
    const std::vector<WorkAsset> candidates = target.child ? std::vector{*target.child} : workRowAllAssets(target.item.row);
    DraftStates prior;
    DraftStates cleared;
    QStringList ids;
    for (const WorkAsset& asset : candidates) {
        // Only archived assets are cleared, which is why the prior state written back on failure
        // is the same for all of them.
        if (asset.draftState != QLatin1String("archived"))
            continue;
        prior[asset.id] = QStringLiteral("archived");
        cleared[asset.id] = std::nullopt;
        ids << asset.id;
    }
    co_await writeDraftStates(cleared);
    std::exception_ptr error;
    try {
        if (target.isRow()) {
            auto restoring = restoreRow(target.item.row, ids, fallback);
            // Awaited inside the try block, so an exception from restoreRow is caught here and the
            // assets are archived again locally.
            co_return co_await std::move(restoring);
        }
        auto restoring = DocumentEndpoints(client()).unarchiveAsset(target.child->id);
        co_await std::move(restoring);
        co_return std::nullopt;
    } catch (...) {
        error = std::current_exception();
    }
    co_await writeDraftStates(prior);
    co_return conflictMessage(error).value_or(fallback);
}

QCoro::Task<std::optional<QString>> WorkActions::reopenTask(WorkTarget target) const
{
    const WorkRow& row = target.item.row;
    // Without a task there is nothing to reopen, and that counts as success.
    if (!row.taskId)
        co_return std::nullopt;
    const QString taskId = *row.taskId;
    co_await writeTaskStatus(taskId, QStringLiteral("TODO"));
    try {
        UpdateTaskRequest request;
        request.status = QStringLiteral("TODO");
        auto reopening = AccountEndpoints(client()).updateTask(taskId, std::move(request));
        co_await std::move(reopening);
        co_return std::nullopt;
    } catch (...) {
    }
    // The earlier status is known only from the task carried by the row, so the undo depends on
    // it.
    if (row.task)
        co_await writeTaskStatus(taskId, row.task->status);
    co_return QStringLiteral("Couldn't reopen the Task. Check your connection and try again.");
}

QCoro::Task<std::optional<QString>> WorkActions::moveToTrash(WorkTarget target) const
{
    const WorkAsset asset = target.asset();
    try {
        // Checked by hand because delete_ takes the shared pointer itself, not the reference
        // client() gives. Throwing leads to the same sentence as a failed request.
        if (!api_)
            throw std::runtime_error("no client");
        auto trashing = ActionDrafts::delete_(asset.id, api_, database_ ? database_->dbQueue() : nullptr);
        co_await std::move(trashing);
        co_return std::nullopt;
    } catch (const std::exception&) {
    }
    co_return QStringLiteral("Couldn't move \u201C") + asset.displayTitle() +
        QStringLiteral("\u201D to the Trash. Check your connection and try again.");
}

} // namespace keldra
