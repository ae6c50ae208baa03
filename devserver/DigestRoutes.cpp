#include "devserver/DigestRoutes.h"

#include "devserver/Router.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr const char* digestSchema = R"sql(
CREATE TABLE IF NOT EXISTS digest_settings (
    user_id TEXT PRIMARY KEY,
    time_zone TEXT NOT NULL
);
)sql";

ordered_json settingsOf(Store& store, const std::string& userId)
{
    ordered_json settings{{"timeZone", nullptr}};
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement read(db, "SELECT time_zone FROM digest_settings WHERE user_id = ?");
        read.bind(1, userId);
        if (read.executeStep())
            settings["timeZone"] = read.getColumn(0).getString();
    });
    return settings;
}

Reply readSettings(Store& store, const RouteRequest& request)
{
    return jsonReply(200, settingsOf(store, request.userId));
}

// Only region zones of the form area/location are taken, as the backend composes digests in them.
Reply changeSettings(Store& store, const RouteRequest& request)
{
    const auto body = ordered_json::parse(request.http.body, nullptr, false);
    if (!body.is_object() || !body.contains("timeZone") || !body["timeZone"].is_string())
        return errorReply(400, "Invalid request body", "BAD_REQUEST");
    const std::string zone = body["timeZone"].get<std::string>();
    if (zone.find('/') == std::string::npos || zone.size() > 64)
        return errorReply(400, "Invalid time zone", "BAD_REQUEST");
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement write(db,
            "INSERT INTO digest_settings (user_id, time_zone) VALUES (?, ?) "
            "ON CONFLICT(user_id) DO UPDATE SET time_zone = excluded.time_zone");
        write.bind(1, request.userId);
        write.bind(2, zone);
        write.exec();
    });
    return jsonReply(200, settingsOf(store, request.userId));
}

} // namespace

void addDigestRoutes(Router& router, Store& store)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(digestSchema); });
    router.add("GET", "/api/private/cli/v1/digest/settings", true,
        [&store](const RouteRequest& request) { return readSettings(store, request); });
    router.add("PATCH", "/api/private/cli/v1/digest/settings", true,
        [&store](const RouteRequest& request) { return changeSettings(store, request); });
}

} // namespace keldra::devserver
