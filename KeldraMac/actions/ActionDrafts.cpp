#include "actions/ActionDrafts.h"

#include "core/ServerDate.h"
#include "documents/AssetKindDefinition.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra {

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
    for (const QString& kind : kinds.arguments)
        select.bind(index++, kind.toStdString());
    std::map<QString, qint64> counts;
    while (select.executeStep())
        counts.emplace(QString::fromStdString(select.getColumn(0).getString()), select.getColumn(1).getInt64());
    return counts;
}

std::vector<ActionDraft> ActionDrafts::drafts(SQLite::Database& db, const QString& where,
                                              const std::vector<QString>& arguments)
{
    const AssetKindFilter kinds = assetKindFilterSQL(QStringLiteral("assetType"));
    const QString sql = QStringLiteral("SELECT id, conversationId, assetType, title, createdAt, updatedAt, taskId, "
                                       "threadId, actionId, draftState, packetSummary FROM asset "
                                       "WHERE deletedAt IS NULL AND ")
        + kinds.sql + QStringLiteral(" AND (") + where + QStringLiteral(") ORDER BY updatedAt DESC, id DESC");
    SQLite::Statement select(db, sql.toStdString());
    int index = 1;
    for (const QString& kind : kinds.arguments)
        select.bind(index++, kind.toStdString());
    for (const QString& argument : arguments)
        select.bind(index++, argument.toStdString());
    const auto text = [&](int column) -> std::optional<QString> {
        if (select.getColumn(column).isNull())
            return std::nullopt;
        return QString::fromStdString(select.getColumn(column).getString());
    };
    std::vector<ActionDraft> drafts;
    while (select.executeStep()) {
        ActionDraft draft;
        draft.id = text(0).value_or(QString());
        draft.assetType = text(2).value_or(QString());
        draft.title = text(3).value_or(QString());
        draft.updatedAt = parseServerDate(text(5).value_or(QString()));
        draft.taskId = text(6);
        const std::optional<QString> state = text(9);
        draft.listState = ActionDraft::listStateFor(state);
        draft.editedInGmail = state == QStringLiteral("sent_edited");
        draft.mayBeOutOfDate = state == QStringLiteral("outdated");
        drafts.push_back(std::move(draft));
    }
    return drafts;
}

} // namespace keldra
