/*
 * Serves a user's settings as one JSON record and changes them one member per request. Both
 * handlers share an in-memory table through a shared_ptr, so it lives as long as they do, and they
 * touch its records only under its mutex. A user's record is created from the defaults on first
 * use. A change is checked before the lock is taken, then stored and answered the same way as a
 * read.
 */
#include "devserver/SettingsRoutes.h"

#include "devserver/ProviderRoutes.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <mutex>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

struct UserSettingsTable {
    std::mutex mutex;
    std::map<std::string, ordered_json> byUser;
};

ordered_json defaultUserSettings()
{
    return {{"gmailDraftSync", false}, {"gmailDraftSyncAvailable", true}, {"inboxDepth", 1000},
        {"calendarAutoLink", true}, {"calendarOtherEvents", true},
        {"notebookAgentBudget", {{"usd", 2.0}, {"minutes", 15.0}}}};
}

// The caller must hold table.mutex, since this may insert and returns a reference into the map. An
// existing record wins over the defaults.
ordered_json& settingsOf(UserSettingsTable& table, const std::string& userId)
{
    auto [it, inserted] = table.byUser.try_emplace(userId, defaultUserSettings());
    return it->second;
}

// The size test with the two contains calls rules out extra members. Types are tested before
// get<double>, which throws on a non-number. A usd of 0 is accepted, minutes of 0 are not.
bool validBudget(const ordered_json& budget)
{
    return budget.is_object() && budget.size() == 2 && budget.contains("usd") && budget["usd"].is_number()
        && budget.contains("minutes") && budget["minutes"].is_number() && budget["usd"].get<double>() >= 0
        && budget["minutes"].get<double>() > 0;
}

Reply settingsRefusal(const std::string& message)
{
    return jsonReply(400, ordered_json{{"error", {{"code", "invalid_request"}, {"message", message}}}});
}

// The record as the user sees it: availability follows the Google connection.
Reply settingsReply(ProviderTable& providers, const std::string& userId, ordered_json settings)
{
    // settings is a copy, so the stored record keeps its own flag and the answer is worked out
    // afresh each time.
    settings["gmailDraftSyncAvailable"] = providers.googleConnected(userId);
    return jsonReply(200, settings);
}

// To a whole thousand within 1000 to 10000.
std::int64_t keptInboxDepth(std::int64_t depth)
{
    // Adding 500 before the division rounds to the nearest thousand: 1499 gives 1000, 1500 gives
    // 2000. The inner clamp keeps the addition from overflowing; the outer one lifts 200, which
    // rounds to 0, to 1000.
    return std::clamp<std::int64_t>((std::clamp<std::int64_t>(depth, 0, 20000) + 500) / 1000 * 1000, 1000, 10000);
}

Reply changeSettings(UserSettingsTable& table, ProviderTable& providers, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || body->size() != 1)
        return settingsRefusal("Change one setting at a time.");
    // From the object's own iterator: the items() view's entries die with the expression.
    const auto entry = body->begin();
    const std::string& key = entry.key();
    const auto& value = entry.value();
    // gmailDraftSyncAvailable is not among the accepted keys, so a client can't set it.
    const bool valid = (key == "gmailDraftSync" && value.is_boolean())
        || (key == "inboxDepth" && value.is_number_integer() && value.get<std::int64_t>() > 0)
        || (key == "notebookAgentBudget" && validBudget(value))
        || ((key == "calendarAutoLink" || key == "calendarOtherEvents") && value.is_boolean());
    if (!valid)
        return settingsRefusal("That setting can't be changed to this value.");
    std::lock_guard lock(table.mutex);
    ordered_json& settings = settingsOf(table, request.userId);
    settings[key] = key == "inboxDepth" ? ordered_json(keptInboxDepth(value.get<std::int64_t>())) : value;
    return settingsReply(providers, request.userId, settings);
}

} // namespace

void addSettingsRoutes(Router& router, ProviderTable& providers)
{
    const auto table = std::make_shared<UserSettingsTable>();
    router.add("GET", "/api/private/mobile/settings", true, [table, &providers](const RouteRequest& request) {
        std::lock_guard lock(table->mutex);
        return settingsReply(providers, request.userId, settingsOf(*table, request.userId));
    });
    router.add("PATCH", "/api/private/mobile/settings", true,
        [table, &providers](const RouteRequest& request) { return changeSettings(*table, providers, request); });
}

} // namespace keldra::devserver
