#include "actions/ActionDrafts.h"

#include "api/APIClient.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Clock.h"
#include "core/ServerDate.h"
#include "documents/AssetKindDefinition.h"
#include "storage/DatabasePool.h"
#include "storage/RowReader.h"

#include <QDateTime>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

namespace {

const QString draftColumns = QStringLiteral(
    "id, conversationId, assetType, title, createdAt, updatedAt, taskId, threadId, actionId, draftState, packetSummary");

void bindTexts(SQLite::Statement& statement, int& index, const std::vector<QString>& texts)
{
    for (const QString& text : texts)
        statement.bind(index++, text.toStdString());
}

ActionDraft draftFromRow(const RowReader& row, Timestamp readAt)
{
    ActionDraft draft;
    draft.id = row.text("id");
    draft.conversationId = row.optionalText("conversationId").value_or(draft.id);
    draft.assetType = row.text("assetType");
    draft.title = row.text("title");
    draft.updatedAt = parseServerDate(row.text("updatedAt")).value_or(readAt);
    draft.taskId = row.optionalText("taskId");
    draft.threadId = row.optionalText("threadId");
    draft.actionId = row.optionalText("actionId");
    const std::optional<QString> draftState = row.optionalText("draftState");
    draft.listState = ActionDraft::listStateFor(draftState);
    draft.editedInGmail = draftState == QStringLiteral("sent_edited");
    draft.mayBeOutOfDate = draftState == QStringLiteral("outdated");
    if (const std::optional<QString> createdAt = row.optionalText("createdAt"))
        draft.createdAt = parseServerDate(*createdAt).value_or(readAt);
    draft.packetSummary = PacketRowSummary::decode(row.optionalText("packetSummary"));
    return draft;
}

// The first open draft, else the first sent one; archived drafts are never chosen.
std::optional<ActionDraft> preferredDraft(const std::vector<ActionDraft>& drafts)
{
    for (const DraftListState wanted : {DraftListState::active, DraftListState::sent}) {
        for (const ActionDraft& draft : drafts) {
            if (draft.listState == wanted)
                return draft;
        }
    }
    return std::nullopt;
}

// The database's own date text, in UTC.
std::string databaseDateText(Timestamp instant)
{
    return timestamp::toQDateTime(instant).toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
}

// The backend already holds the change; a failed local write is left to the next sync.
QCoro::Task<void> writeQuietly(const std::shared_ptr<DatabasePool>& pool, std::function<void(SQLite::Database&)> body)
{
    if (!pool)
        co_return;
    try {
        co_await pool->writeAsync(std::move(body));
    } catch (const std::exception&) {
    }
}

QCoro::Task<void> setDraftState(const std::shared_ptr<DatabasePool>& pool, const QString& id,
                                std::optional<QString> state)
{
    const std::string assetId = id.toStdString();
    auto update = [assetId, state](SQLite::Database& db) {
        SQLite::Statement statement(db, "UPDATE asset SET draftState = ? WHERE id = ?");
        if (state)
            statement.bind(1, state->toStdString());
        else
            statement.bind(1);
        statement.bind(2, assetId);
        statement.exec();
    };
    co_await writeQuietly(pool, std::move(update));
}

} // namespace

std::map<QString, qint64> ActionDrafts::fetchDraftCountsByThread(SQLite::Database& db)
{
    const AssetKindFilter kinds = assetKindFilterSQL(QStringLiteral("assetType"));
    const QString sql = QStringLiteral("    SELECT threadId, COUNT(*) AS drafts FROM asset\n"
                                       "    WHERE deletedAt IS NULL AND threadId IS NOT NULL AND ")
        + kinds.sql
        + QStringLiteral(" AND (draftState IS NULL OR draftState NOT IN ('sent', 'sent_edited', 'archived'))"
                         "\n    GROUP BY threadId");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    bindTexts(select, index, kinds.arguments);
    std::map<QString, qint64> counts;
    while (select.executeStep())
        counts.emplace(QString::fromStdString(select.getColumn(0).getString()), select.getColumn(1).getInt64());
    return counts;
}

std::vector<ActionDraft> ActionDrafts::drafts(SQLite::Database& db, const QString& where,
                                              const std::vector<QString>& arguments)
{
    const AssetKindFilter kinds = assetKindFilterSQL(QStringLiteral("assetType"));
    const QString sql = QStringLiteral("    SELECT ") + draftColumns
        + QStringLiteral(" FROM asset\n    WHERE deletedAt IS NULL AND ") + kinds.sql + QStringLiteral(" AND (")
        + where + QStringLiteral(")\n    ORDER BY updatedAt DESC, id DESC");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    bindTexts(select, index, kinds.arguments);
    bindTexts(select, index, arguments);
    const Timestamp readAt = Clock::system().now();
    const RowReader row(select);
    std::vector<ActionDraft> drafts;
    while (select.executeStep())
        drafts.push_back(draftFromRow(row, readAt));
    return drafts;
}

std::optional<ActionDraft> ActionDrafts::draft(const QString& taskId, const std::shared_ptr<DatabasePool>& pool)
{
    if (!pool)
        return std::nullopt;
    try {
        return pool->read([&taskId](SQLite::Database& db) {
            return preferredDraft(drafts(db, QStringLiteral("taskId = ?"), {taskId}));
        });
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

QCoro::Task<void> ActionDrafts::archive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool)
{
    const DocumentEndpoints endpoints(*client);
    co_await endpoints.archiveAsset(id);
    co_await setDraftState(pool, id, QStringLiteral("archived"));
}

QCoro::Task<void> ActionDrafts::unarchive(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool)
{
    const DocumentEndpoints endpoints(*client);
    co_await endpoints.unarchiveAsset(id);
    co_await setDraftState(pool, id, std::nullopt);
}

QCoro::Task<void> ActionDrafts::delete_(QString id, std::shared_ptr<APIClient> client, std::shared_ptr<DatabasePool> pool)
{
    const DocumentEndpoints endpoints(*client);
    co_await endpoints.deleteAsset(id);
    const std::string assetId = id.toStdString();
    const std::string deletedAt = databaseDateText(Clock::system().now());
    auto markDeleted = [assetId, deletedAt](SQLite::Database& db) {
        SQLite::Statement statement(db, "UPDATE asset SET deletedAt = ? WHERE id = ?");
        statement.bind(1, deletedAt);
        statement.bind(2, assetId);
        statement.exec();
    };
    co_await writeQuietly(pool, std::move(markDeleted));
}

} // namespace keldra
