#include "devserver/DigestRoutes.h"

#include "devserver/Router.h"
#include "devserver/SpeechRoutes.h"
#include "devserver/Store.h"
#include "devserver/ThreadStore.h"

#include <SQLiteCpp/Statement.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <ctime>
#include <memory>
#include <regex>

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

bool isDay(const std::string& text)
{
    static const std::regex day(R"(\d{4}-\d{2}-\d{2})");
    return std::regex_match(text, day);
}

std::string today()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &utc);
    return text;
}

std::string threadRef(const ThreadStore::Thread& thread)
{
    return "thread:" + thread.id;
}

// The day's report over the user's newest Threads: one owed entry, one Thread waiting on someone,
// one change, and a spoken part per Thread that plays the stand-in's tone.
ordered_json digestOf(const ThreadStore& threads, const RouteRequest& request, const std::string& day)
{
    const auto page = threads.activePage(request.userId, 2, std::nullopt);
    const std::vector<ThreadStore::Thread> newest = page ? page->threads : std::vector<ThreadStore::Thread>{};
    const std::string at = day + " 07:00:00.000";
    ordered_json sections{{"owed", ordered_json::array()}, {"waiting", ordered_json::array()},
        {"work", ordered_json::array()}, {"stale", ordered_json::array()}, {"confirm", ordered_json::array()},
        {"unlinkedCount", 0}, {"changes", ordered_json::object()}};
    ordered_json parts = ordered_json::array();
    if (!newest.empty()) {
        sections["owed"].push_back({{"ref", "owed-1"}, {"title", "Reply with the revised figures"},
            {"threadRef", threadRef(newest[0])}, {"threadSubject", newest[0].subject}, {"due", "today"},
            {"reason", "changed"}});
        sections["changes"][threadRef(newest[0])] = ordered_json::array(
            {{{"kind", "email"}, {"title", "New reply"}, {"snippet", "Here are the numbers."}, {"at", at}}});
    }
    if (newest.size() > 1) {
        sections["waiting"].push_back({{"threadRef", threadRef(newest[1])}, {"threadSubject", newest[1].subject},
            {"nextStep", "They confirm the date"}, {"days", 2}});
    }
    for (const auto& thread : newest) {
        parts.push_back({{"key", "part-" + thread.id}, {"title", thread.subject}, {"threadRef", threadRef(thread)},
            {"status", "ready"}, {"url", speechToneURL(request)}, {"renderedAt", at}});
    }
    return {{"id", "digest-" + day}, {"localDate", day}, {"timeZone", "Etc/UTC"}, {"version", 1},
        {"generatedAt", at}, {"revisedAt", at}, {"summary", "Two Threads moved since yesterday."},
        {"quiet", newest.empty()}, {"sections", std::move(sections)},
        {"audio", {{"status", "ready"}, {"url", speechToneURL(request)}, {"parts", std::move(parts)}}},
        {"url", "https://keldra.local/digest/" + day}};
}

// Today's digest, or the one of the day asked; days still ahead have none yet.
Reply readDigest(const ThreadStore& threads, const RouteRequest& request)
{
    const std::string day = request.http.has_param("date") ? request.http.get_param_value("date") : today();
    if (!isDay(day))
        return errorReply(400, "Invalid date", "BAD_REQUEST");
    if (day > today())
        return jsonReply(200, ordered_json{{"data", {{"reason", "not_generated"}}}});
    return jsonReply(200, ordered_json{{"data", {{"digest", digestOf(threads, request, day)}}}});
}

} // namespace

void addDigestRoutes(Router& router, Store& store)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(digestSchema); });
    const auto threads = std::make_shared<ThreadStore>(store);
    router.add("GET", "/api/private/cli/v1/digest", true,
        [threads](const RouteRequest& request) { return readDigest(*threads, request); });
    router.add("GET", "/api/private/cli/v1/digest/settings", true,
        [&store](const RouteRequest& request) { return readSettings(store, request); });
    router.add("PATCH", "/api/private/cli/v1/digest/settings", true,
        [&store](const RouteRequest& request) { return changeSettings(store, request); });
}

} // namespace keldra::devserver
