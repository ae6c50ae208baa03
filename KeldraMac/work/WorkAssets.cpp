/*
 * Reads one task's assets from the database and splits such a list by plan action. The two steps
 * are independent: grouping works on a copy and keeps the order it is given, so newest-first rows
 * stay newest first within each group. Fields the query does not select, such as the work summary
 * and progress, keep their defaults.
 */
#include "work/WorkAssets.h"

#include "core/ServerDate.h"
#include "storage/RowReader.h"
#include "work/WorkRole.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>

namespace keldra {

std::vector<WorkAsset> fetchWorkAssets(SQLite::Database& db, const QString& taskId)
{
    SQLite::Statement select(db, "SELECT id, assetType, title, taskId, actionId, draftState, packetSummary, updatedAt "
                                 "FROM asset WHERE taskId = ? AND deletedAt IS NULL ORDER BY updatedAt DESC, id DESC");
    select.bind(1, taskId.toStdString());
    const RowReader row(select);
    std::vector<WorkAsset> assets;
    while (select.executeStep()) {
        WorkAsset asset;
        asset.id = row.text("id");
        asset.assetType = row.text("assetType");
        // Kinds without a role are dropped here, since the query does not filter by kind.
        if (!workRole(asset.assetType))
            continue;
        asset.title = row.optionalText("title").value_or(QString());
        asset.taskId = row.optionalText("taskId");
        asset.actionId = row.optionalText("actionId");
        asset.draftState = row.optionalText("draftState");
        asset.packetSummary = PacketRowSummary::decode(row.optionalText("packetSummary"));
        // A NULL date leaves the default, the distant past.
        if (const auto updatedAt = row.optionalText("updatedAt"))
            asset.updatedAt = parseServerDate(*updatedAt);
        assets.push_back(std::move(asset));
    }
    return assets;
}

std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>>
groupDocumentsByAction(const std::vector<WorkAsset>& assets, const std::vector<QString>& actionIds)
{
    const auto position = [&](const WorkAsset& asset) {
        // An asset with no action, or one not listed, gets the list's size as its position: with
        // actions {a, b}, b gives 1 and an unknown id gives 2, so it sorts last.
        const auto found = asset.actionId ? std::find(actionIds.begin(), actionIds.end(), *asset.actionId) : actionIds.end();
        return std::distance(actionIds.begin(), found);
    };
    std::vector<WorkAsset> sorted = assets;
    // Must be stable, or assets sharing a position would lose their given order.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const WorkAsset& a, const WorkAsset& b) { return position(a) < position(b); });
    std::pair<std::map<QString, std::vector<WorkAsset>>, std::vector<WorkAsset>> grouped;
    for (WorkAsset& asset : sorted) {
        if (position(asset) < std::ssize(actionIds))
            grouped.first[*asset.actionId].push_back(std::move(asset));
        else
            grouped.second.push_back(std::move(asset));
    }
    return grouped;
}

} // namespace keldra
