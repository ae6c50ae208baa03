/*
 * Puts one notebook with a stopped build into the store and the shape log: the asset, its
 * workSummary with state and reason, an adapter item and a single markdown cell, tied together by
 * one asset id and sharing one fixed time.
 */
#include "devserver/NotebookBuildSeed.h"

#include "devserver/AdapterRoutes.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/NotebookCellRoutes.h"
#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

constexpr const char* stoppedBuildAt = "2025-01-09T10:30:00.000Z";

} // namespace

void seedStoppedNotebookBuild(ShapeLog& shapes, Store& store, const std::string& userId)
{
    // The asset is stored before it is published, since publishAsset is handed only its id.
    storeAssets(store, userId,
                {{stoppedBuildAssetId, std::nullopt, std::nullopt, notebookAssetKind, "Churn by cohort",
                  "# Churn by cohort\n", stoppedBuildAt}});
    publishAsset(store, shapes, userId, stoppedBuildAssetId);
    const nlohmann::ordered_json summary{
        {"notebookBuild",
         {{"state", "stopped"}, {"at", stoppedBuildAt}, {"reason", "The build stopped after its cohort cell failed twice."}}}};
    // Shape columns hold text, so the summary goes in as dumped JSON. This names the same row as
    // the publishing above.
    shapes.upsert(userId, "Asset", {{"id", stoppedBuildAssetId}, {"workSummary", summary.dump()}});
    addAdapterItems(store, userId, "asset", {{{"id", stoppedBuildAssetId}, {"title", "Churn by cohort"}}}, "title");
    shapes.upsert(userId, "NotebookCell",
                  {{"id", "cell-stopped-build-intro"}, {"assetId", stoppedBuildAssetId}, {"orderKey", "a0"},
                   {"kind", "markdown"}, {"language", "markdown"}, {"executable", "false"},
                   {"source", "# Churn by cohort\n\nMonthly churn of each signup cohort."}, {"revision", "1"},
                   {"updatedBy", userId}, {"createdAt", stoppedBuildAt}, {"updatedAt", stoppedBuildAt}});
}

} // namespace keldra::devserver
