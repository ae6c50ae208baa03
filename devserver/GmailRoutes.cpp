#include "devserver/GmailRoutes.h"

#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <mutex>
#include <set>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

constexpr const char* gmailMainAccount = "google";
constexpr const char* gmailMainAddress = "demo@keldra.local";
constexpr const char* gmailSecondAccount = "google/work";
constexpr const char* gmailSecondAddress = "demo@acme.io";

// What each user put aside and saved, while the server runs.
struct GmailState {
    std::mutex mutex;
    std::set<std::string> dismissed;
    // "user|asset" of the drafts saved so far.
    std::set<std::string> saved;
};

ordered_json setupState(bool dismissed)
{
    const auto account = [](const char* id, const char* address, bool readable) {
        return ordered_json{{"providerId", id}, {"address", address}, {"readable", readable},
            {"needsReconnect", !readable}, {"enabledForThreads", readable}, {"selected", readable}};
    };
    return {{"version", 1}, {"status", "ready"},
        {"accounts", {account(gmailMainAccount, gmailMainAddress, true), account(gmailSecondAccount, gmailSecondAddress, false)}},
        {"focusProviderId", gmailMainAccount}, {"dismissed", dismissed}, {"emailThreadCount", 3},
        {"capabilities", {{"emailSearch", true}, {"emailInterest", true}}}};
}

Reply setupReply(GmailState& state, const RouteRequest& request, bool dismiss)
{
    std::lock_guard lock(state.mutex);
    if (dismiss)
        state.dismissed.insert(request.userId);
    return jsonReply(200, setupState(state.dismissed.contains(request.userId)));
}

bool draftAssetExists(const Store& store, const std::string& userId, const std::string& assetId)
{
    return store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT COUNT(*) FROM assets WHERE user_id = ? AND id = ?");
        query.bind(1, userId);
        query.bind(2, assetId);
        return query.executeStep() && query.getColumn(0).getInt() > 0;
    });
}

ordered_json accountChoice(const char* id, const char* address)
{
    return {{"id", id}, {"email", address}};
}

// Refusals carry "code", "error" and "accounts", never "message".
Reply draftRefusal(int status, const std::string& code, const std::string& error, ordered_json accounts = nullptr)
{
    ordered_json body{{"code", code}, {"error", error}};
    if (!accounts.is_null())
        body["accounts"] = std::move(accounts);
    return jsonReply(status, body);
}

Reply draftReply(const Store& store, GmailState& state, const RouteRequest& request)
{
    const std::string& assetId = request.params.at("id");
    const auto body = objectBody(request);
    if (!body || (body->contains("providerId") && !(*body)["providerId"].is_string())
        || !body->value("replaceSent", ordered_json(false)).is_boolean()
        || !body->value("overwrite", ordered_json(false)).is_boolean())
        return draftRefusal(400, "invalid_request", "The draft request is not valid.");
    if (!draftAssetExists(store, request.userId, assetId))
        return draftRefusal(404, "not_found", "That draft doesn't exist.");
    const std::string key = request.userId + '|' + assetId;
    std::lock_guard lock(state.mutex);
    const bool savedBefore = state.saved.contains(key);
    const std::string providerId = body->value("providerId", savedBefore ? gmailMainAccount : "");
    if (providerId.empty())
        return draftRefusal(409, "choose_account", "Choose the Gmail account to save the draft in.",
            {accountChoice(gmailMainAccount, gmailMainAddress), accountChoice(gmailSecondAccount, gmailSecondAddress)});
    if (providerId == gmailSecondAccount)
        return draftRefusal(403, "blocked", "Keldra can't make drafts in this Gmail account yet.",
            {accountChoice(gmailSecondAccount, gmailSecondAddress)});
    if (providerId != gmailMainAccount)
        return draftRefusal(404, "unknown_account", "That Gmail account isn't connected.");
    state.saved.insert(key);
    const std::string draftId = "draft-" + assetId;
    return jsonReply(200, ordered_json{{"draftId", draftId}, {"threaded", false}, {"updated", savedBefore},
        {"providerId", providerId}, {"url", "https://mail.google.com/mail/u/0/?authuser=demo@keldra.local#drafts?compose=" + draftId}});
}

} // namespace

void addGmailRoutes(Router& router, Store& store)
{
    const auto state = std::make_shared<GmailState>();
    router.add("GET", "/api/private/mobile/gmail/setup", true,
        [state](const RouteRequest& request) { return setupReply(*state, request, false); });
    router.add("POST", "/api/private/mobile/gmail/setup/dismiss", true,
        [state](const RouteRequest& request) { return setupReply(*state, request, true); });
    router.add("POST", "/api/private/mobile/assets/{id}/gmail-draft", true,
        [&store, state](const RouteRequest& request) { return draftReply(store, *state, request); });
}

} // namespace keldra::devserver
