#pragma once

#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
class ShapeLog;
class NotebookShapeRows;
class Store;

// New tasks and new documents of the signed-in user. A created item also appears in the user's
// shape rows, so the program's lists receive it.
void addCreationRoutes(Router& router, Store& store, ShapeLog& shapes, NotebookShapeRows& notebooks);

// Stores a new asset of the user and writes its shape row; answers its creation time.
std::string createAssetRows(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
                            const std::string& assetType, const std::string& title, const std::string& content,
                            const std::optional<std::string>& tags = std::nullopt);

} // namespace keldra::devserver
