#pragma once

#include <chrono>
#include <memory>

namespace keldra {

class AppDatabase;
class RequestBuilder;
class TokenProvider;

// Keeps the account's list and detail tables in step with the backend. Holds the database it
// writes into while an account is active; no list sync runs yet. Main thread only.
class ShapeSyncManager {
public:
    const std::shared_ptr<AppDatabase>& database() const { return database_; }

    // Stops what still runs for the previous database and binds the new one.
    void setDatabase(std::shared_ptr<AppDatabase> database, std::shared_ptr<RequestBuilder> requestBuilder,
                     std::shared_ptr<TokenProvider> tokenProvider);
    // Cancels every sync and forgets the database and credentials.
    void stop();
    // Starts the list syncs again (after a wake); none run yet.
    void restartListSyncs() {}
    // Starts them again only when they were launched at least this long ago.
    void relaunchListSyncsIfStale(std::chrono::seconds) {}

private:
    std::shared_ptr<AppDatabase> database_;
    std::shared_ptr<RequestBuilder> requestBuilder_;
    std::shared_ptr<TokenProvider> tokenProvider_;
};

} // namespace keldra
