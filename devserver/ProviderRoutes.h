#pragma once

#include <nlohmann/json.hpp>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace keldra::devserver {

class ConnectScript;
class Router;
class Store;

// The outside accounts each user has connected: Google accounts with their calendars (every user
// starts with the demo account's one) and at most one Linear account. Kept while the server runs.
class ProviderTable {
public:
    struct UserProviders {
        nlohmann::ordered_json google = nlohmann::ordered_json::array();
        bool linear = false;
        int connectedGoogle = 0;
        int backfills = 0;
    };

    // Runs with the user's entry, seeded on first use, under the table's lock.
    template <class Work>
    auto withUser(const std::string& userId, Work&& work)
    {
        std::lock_guard lock(mutex_);
        return work(entry(userId));
    }

    bool googleConnected(const std::string& userId);

    // Whether the consent page allows at once instead of showing its Allow and Deny links.
    std::atomic<bool> autoAllow = false;

private:
    UserProviders& entry(const std::string& userId);

    std::mutex mutex_;
    std::map<std::string, UserProviders> byUser_;
};

// The connected calendars under "/api/private/mobile/calendars" (read; PATCH of one calendar's
// "enabled", which also marks it "chosen"; POST ".../backfill", seeded: 3 recordings the first
// time, none after), the provider status lists "/api/private/providers/calendars" (DELETE with
// "providerId" disconnects) and "/api/private/providers/linear", and the browser's connect pages
// "/calendar/redirect/google" (an action's gate when it carries "resume") and
// "/tracker/linear/redirect". A connect page checks "access_token" as a bearer token and takes
// only the scheme "ai.keldraapp.mac"; its consent page's Allow connects (a new Google account has
// three calendars) and sends the browser to "ai.keldraapp.mac://oauth/complete?provider=...",
// Deny to the same address naming no provider.
void addProviderRoutes(Router& router, Store& store, ProviderTable& providers, ConnectScript& connects);

} // namespace keldra::devserver
