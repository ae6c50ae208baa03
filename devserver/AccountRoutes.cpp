/*
 * Ends a user's sessions, or ends them and deletes the user, for the user id carried by the
 * request; both handlers go through revokeUserSessions first.
 */
#include "devserver/AccountRoutes.h"

#include "devserver/AuthRoutes.h"
#include "devserver/Router.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

Reply revokeSessions(Store& store, const RouteRequest& request)
{
    revokeUserSessions(store, request.userId);
    return jsonReply(200, ordered_json{{"success", true}});
}

// Sessions first, then the user: its rows go with it.
Reply deleteUser(Store& store, const RouteRequest& request)
{
    // The revocation has a withDatabase call of its own, so if the DELETE below throws, the user
    // stays but has no sessions left.
    revokeUserSessions(store, request.userId);
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement remove(db, "DELETE FROM users WHERE id = ?");
        remove.bind(1, request.userId);
        remove.exec();
    });
    // The number of rows removed is not looked at, so a user already gone also gets success.
    return jsonReply(200, ordered_json{{"success", true}});
}

} // namespace

void addAccountRoutes(Router& router, Store& store)
{
    // The handlers keep a reference to the store, which must outlive the router.
    router.add("POST", "/api/private/mobile/revoke-sessions", true,
        [&store](const RouteRequest& request) { return revokeSessions(store, request); });
    router.add("DELETE", "/api/private/user", true,
        [&store](const RouteRequest& request) { return deleteUser(store, request); });
}

} // namespace keldra::devserver
