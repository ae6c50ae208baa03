#pragma once

#include <string>

namespace keldra::devserver {

class Router;
class Store;

// Documents, assets and task plans of the signed-in user, kept in the store's own tables.
void addDocumentRoutes(Router& router, Store& store);

// Stores one finished document asset under `id` for the user's task and action. Creates the tables
// when missing, so it may be called before the routes are added.
void createGeneratedAsset(Store& store, const std::string& userId, const std::string& id, const std::string& taskId,
    const std::string& actionId, const std::string& title, const std::string& content);

} // namespace keldra::devserver
