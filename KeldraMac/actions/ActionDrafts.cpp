#include "actions/ActionDrafts.h"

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

} // namespace keldra
