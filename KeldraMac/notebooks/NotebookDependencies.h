#pragma once

#include <memory>

namespace keldra {

class APIClient;
class ShapeSyncManager;

// What the notebook views and the build watcher take of the signed-in account: its client and its
// shape sync, which holds the account's database.
struct NotebookDependencies {
    std::shared_ptr<APIClient> client;
    std::shared_ptr<ShapeSyncManager> sync;
};

} // namespace keldra
