#pragma once

#include "devserver/ShapeLog.h"

#include <optional>
#include <string>
#include <vector>

namespace keldra::devserver {

class DocumentGenerations;
class Router;
class Store;

// Documents, assets and task plans of the signed-in user, kept in the store's own tables. Every
// change of an asset or a task plan also reaches the item's row of the shape service. Rewrites are
// written, and cancels stop, through the generations.
void addDocumentRoutes(Router& router, Store& store, ShapeLog& shapes, DocumentGenerations& generations);

// The user's assets as rows of the shape service's "Asset" table, so that every listed asset opens
// and its edits come back over sync.
std::vector<ShapeLog::Row> assetShapeRows(Store& store, const std::string& userId);

// The demo tasks' plans, as their 'taskplan' rows.
void seedDemoPlans(ShapeLog& shapes, const std::string& userId);

// Stores one finished document asset under `id` for the user's task and action. Creates the tables
// when missing, so it may be called before the routes are added.
void createGeneratedAsset(Store& store, const std::string& userId, const std::string& id, const std::string& taskId,
    const std::string& actionId, const std::string& title, const std::string& content);

// An asset as the store keeps it; the task and action are absent for a document of its own.
struct NewAsset {
    std::string id;
    std::optional<std::string> taskId;
    std::optional<std::string> actionId;
    std::string kind;
    std::string title;
    std::string content;
    std::optional<std::string> updatedAt; // now when none
    std::string status = "ready";
    std::optional<std::string> emailHeaders; // JSON text
};

// Stores the user's asset, replacing an earlier one of the same id and user.
void storeAsset(Store& store, const std::string& userId, const NewAsset& asset);
// The same for many, in one transaction.
void storeAssets(Store& store, const std::string& userId, const std::vector<NewAsset>& assets);

// The asset's row of the shape service as the store now holds it, with the extra columns given (the
// row is one operation, as a first sync reads it); false when there is none.
bool publishAsset(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
    const ShapeLog::Row& extra = {});

// A run's step: the asset's text and status change, and its shape row takes them with the progress.
void writeAssetRun(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
    const std::string& content, const std::string& status, const std::optional<std::string>& progress);
// The text as another writer saves it: the stored editor state goes; false when there is no such asset.
bool writeAssetContent(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
    const std::string& content);
// The asset's processing status; none when the user has no such asset.
std::optional<std::string> assetStatus(Store& store, const std::string& userId, const std::string& id);

} // namespace keldra::devserver
