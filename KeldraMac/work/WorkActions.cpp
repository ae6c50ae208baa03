#include "work/WorkActions.h"

#include "actions/ActionDrafts.h"
#include "api/APIClient.h"
#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QJsonDocument>
#include <QJsonObject>

namespace keldra {

namespace {

const WorkAsset& assetOf(const WorkTarget& target)
{
    return target.child ? *target.child : target.item.row.root;
}

// The documents an action on the target covers: the chosen one, else the row's own.
std::vector<WorkAsset> candidatesOf(const WorkTarget& target)
{
    if (target.child)
        return {*target.child};
    return target.item.row.assets();
}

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
    if (!database_ || states.empty())
        co_return;
    // The pool's write is one transaction already.
    auto update = [states](SQLite::Database& db) {
        SQLite::Statement statement(db, "UPDATE asset SET draftState = ? WHERE id = ?");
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

QCoro::Task<std::optional<QString>> WorkActions::toggleFavorite(WorkTarget target) const
{
    const WorkAsset asset = assetOf(target);
    const bool was = asset.isFavorite;
    co_await writeFavorite(asset.id, !was);
    try {
        if (!api_)
            throw std::runtime_error("no client");
        auto marking = DocumentEndpoints(*api_).setAssetFavorite(asset.id, !was);
        const MutationResponse reply = co_await std::move(marking);
        if (reply.success)
            co_return std::nullopt;
    } catch (const std::exception&) {
    }
    co_await writeFavorite(asset.id, was);
    co_return retrySentence(was ? QStringLiteral("Couldn't unfavorite") : QStringLiteral("Couldn't favorite"),
                            asset.displayTitle());
}

QCoro::Task<std::pair<QStringList, std::exception_ptr>> WorkActions::sendEach(QStringList ids, bool archive) const
{
    QStringList refused;
    std::exception_ptr first;
    for (const QString& id : ids) {
        try {
            if (!api_)
                throw std::runtime_error("no client");
            const DocumentEndpoints endpoints(*api_);
            if (archive) {
                auto archiving = endpoints.archiveAsset(id);
                co_await std::move(archiving);
            } else {
                auto restoring = endpoints.unarchiveAsset(id);
                co_await std::move(restoring);
            }
        } catch (...) {
            refused << id;
            if (!first)
                first = std::current_exception();
        }
    }
    co_return std::pair{refused, first};
}

QCoro::Task<std::optional<QString>> WorkActions::archive(WorkTarget target) const
{
    DraftStates prior;
    DraftStates archived;
    QStringList ids;
    for (const WorkAsset& asset : candidatesOf(target)) {
        if (asset.isArchived() || asset.isSent())
            continue;
        prior[asset.id] = asset.draftState;
        archived[asset.id] = QStringLiteral("archived");
        ids << asset.id;
    }
    co_await writeDraftStates(archived);
    auto sending = sendEach(ids, true);
    const std::pair<QStringList, std::exception_ptr> sent = co_await std::move(sending);
    const auto& [refused, error] = sent;
    if (refused.isEmpty())
        co_return std::nullopt;
    DraftStates back;
    for (const QString& id : refused)
        back[id] = prior[id];
    co_await writeDraftStates(back);
    co_return conflictMessage(error).value_or(
        retrySentence(QStringLiteral("Couldn't archive"), assetOf(target).displayTitle()));
}

QCoro::Task<std::optional<QString>> WorkActions::unarchive(WorkTarget target) const
{
    DraftStates cleared;
    QStringList ids;
    for (const WorkAsset& asset : candidatesOf(target)) {
        if (asset.draftState != QLatin1String("archived"))
            continue;
        cleared[asset.id] = std::nullopt;
        ids << asset.id;
    }
    co_await writeDraftStates(cleared);
    auto sending = sendEach(ids, false);
    const std::pair<QStringList, std::exception_ptr> sent = co_await std::move(sending);
    const auto& [refused, error] = sent;
    if (refused.isEmpty())
        co_return std::nullopt;
    DraftStates back;
    for (const QString& id : refused)
        back[id] = QStringLiteral("archived");
    co_await writeDraftStates(back);
    co_return conflictMessage(error).value_or(
        retrySentence(QStringLiteral("Couldn't unarchive"), assetOf(target).displayTitle()));
}

QCoro::Task<std::optional<QString>> WorkActions::moveToTrash(WorkTarget target) const
{
    const WorkAsset asset = assetOf(target);
    try {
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
