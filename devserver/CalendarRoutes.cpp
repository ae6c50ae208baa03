#include "devserver/CalendarRoutes.h"

#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdio>
#include <ctime>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;
using Clock = std::chrono::system_clock;
using std::chrono::hours;
using std::chrono::minutes;

constexpr const char* calendarSchema = R"sql(
CREATE TABLE IF NOT EXISTS memory_calendar_links (
    memory_id TEXT PRIMARY KEY REFERENCES memories(id) ON DELETE CASCADE,
    event_id TEXT NOT NULL,
    link TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS memory_calendar_rejections (
    memory_id TEXT NOT NULL REFERENCES memories(id) ON DELETE CASCADE,
    event_id TEXT NOT NULL,
    PRIMARY KEY (memory_id, event_id)
);
)sql";

constexpr const char* linkPath = "/api/private/mobile/memories/{id}/calendar-link";

std::string timeText(Clock::time_point instant)
{
    const std::time_t seconds = Clock::to_time_t(instant);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000Z", &utc);
    return text;
}

// An internet date-time in UTC: "YYYY-MM-DDTHH:MM:SS", optional fraction, "Z".
std::optional<Clock::time_point> parseTime(const std::string& text)
{
    std::tm utc{};
    int consumed = 0;
    if (text.size() < 20 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &utc.tm_year, &utc.tm_mon,
                                &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &consumed) != 6
        || consumed != 19 || text[4] != '-' || text[10] != 'T' || text.back() != 'Z')
        return std::nullopt;
    std::size_t fraction = 19;
    if (text[fraction] == '.') {
        ++fraction;
        while (fraction < text.size() && std::isdigit(static_cast<unsigned char>(text[fraction])))
            ++fraction;
    }
    if (fraction != text.size() - 1 || utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31
        || utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60)
        return std::nullopt;
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    return Clock::from_time_t(timegm(&utc));
}

struct DemoEvent {
    ordered_json json;
    Clock::time_point start;
    Clock::time_point end;
};

ordered_json invitee(const char* name, const char* email, bool self)
{
    ordered_json person{{"name", name}, {"email", email}, {"rsvp", "accepted"}};
    if (self)
        person["self"] = true;
    return person;
}

DemoEvent timedEvent(const char* id, const char* title, Clock::time_point start, Clock::time_point end, bool linkable)
{
    ordered_json event{{"id", id}};
    if (linkable) {
        event["providerId"] = "google-demo";
        event["calendarId"] = "primary";
    }
    event["title"] = title;
    event["start"] = timeText(start);
    event["end"] = timeText(end);
    event["isAllDay"] = false;
    if (linkable)
        event["url"] = std::string("https://calendar.example.com/event/") + id;
    return {std::move(event), start, end};
}

// A stand-up under way, a review later today, an unlinkable local event earlier and an all-day event.
std::vector<DemoEvent> demoEvents(Clock::time_point now)
{
    std::vector<DemoEvent> events;
    events.push_back(timedEvent("ev-standup", "Team stand-up", now - minutes(10), now + minutes(20), true));
    events.back().json["invitees"] = ordered_json::array(
        {invitee("Dana Reyes", "dana@keldra.local", false), invitee("Demo User", "demo@keldra.local", true)});
    events.push_back(timedEvent("ev-review", "Design review", now + hours(2), now + hours(3), true));
    events.push_back(timedEvent("ev-dentist", "Dentist", now - hours(3), now - hours(2), false));
    const auto day = std::chrono::floor<std::chrono::days>(now);
    DemoEvent allDay = timedEvent("ev-offsite", "Team offsite", day, day + hours(24), true);
    allDay.json.erase("end");
    allDay.json["isAllDay"] = true;
    events.push_back(std::move(allDay));
    return events;
}

std::optional<std::string> linkedMemory(SQLite::Database& db, const std::string& userId, const std::string& eventId)
{
    SQLite::Statement query(db,
        "SELECT memory_id FROM memory_calendar_links JOIN memories ON memories.id = memory_id "
        "WHERE user_id = ? AND event_id = ? ORDER BY memory_id LIMIT 1");
    query.bind(1, userId);
    query.bind(2, eventId);
    return query.executeStep() ? std::optional(query.getColumn(0).getString()) : std::nullopt;
}

Reply calendarEvents(Store& store, const CalendarNow& now, const RouteRequest& request)
{
    const auto from = parseTime(request.http.get_param_value("from"));
    const auto to = parseTime(request.http.get_param_value("to"));
    if (!from || !to || *to <= *from)
        return errorReply(400, "Invalid calendar window", "BAD_REQUEST");
    ordered_json events = ordered_json::array();
    store.withDatabase([&](SQLite::Database& db) {
        for (DemoEvent& event : demoEvents(now.get())) {
            if (event.start >= *to || event.end <= *from)
                continue;
            if (auto memoryId = linkedMemory(db, request.userId, event.json["id"].get<std::string>()))
                event.json["memoryId"] = *memoryId;
            events.push_back(std::move(event.json));
        }
    });
    return jsonReply(200, ordered_json{{"events", std::move(events)}});
}

bool isText(const ordered_json& object, const char* key, bool optional)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return optional;
    return it->is_string() && (optional || !it->get_ref<const std::string&>().empty());
}

bool isLinkTarget(const ordered_json& body)
{
    if (!isText(body, "providerId", false) || !isText(body, "calendarId", false) || !isText(body, "eventId", false)
        || !isText(body, "seriesId", true))
        return false;
    if (const auto source = body.find("source"); source != body.end() && *source != "auto")
        return false;
    const auto snapshot = body.find("snapshot");
    if (snapshot == body.end() || snapshot->is_null())
        return true;
    return snapshot->is_object() && isText(*snapshot, "scheduledStart", false)
        && isText(*snapshot, "scheduledEnd", false) && isText(*snapshot, "title", true) && isText(*snapshot, "url", true);
}

bool ownsMemory(SQLite::Database& db, const std::string& userId, const std::string& memoryId)
{
    SQLite::Statement query(db, "SELECT 1 FROM memories WHERE id = ? AND user_id = ?");
    query.bind(1, memoryId);
    query.bind(2, userId);
    return query.executeStep();
}

void reject(SQLite::Database& db, const std::string& memoryId, const std::string& eventId)
{
    SQLite::Statement rejection(db, "INSERT OR IGNORE INTO memory_calendar_rejections (memory_id, event_id) VALUES (?, ?)");
    rejection.bind(1, memoryId);
    rejection.bind(2, eventId);
    rejection.exec();
    SQLite::Statement unlink(db, "DELETE FROM memory_calendar_links WHERE memory_id = ? AND event_id = ?");
    unlink.bind(1, memoryId);
    unlink.bind(2, eventId);
    unlink.exec();
}

std::optional<std::string> currentLink(SQLite::Database& db, const std::string& memoryId)
{
    SQLite::Statement query(db, "SELECT event_id FROM memory_calendar_links WHERE memory_id = ?");
    query.bind(1, memoryId);
    return query.executeStep() ? std::optional(query.getColumn(0).getString()) : std::nullopt;
}

// Runs the change on the user's memory and brings the linked event id to its shape row.
template <class Change>
Reply changeLink(Store& store, ShapeLog& shapes, const RouteRequest& request, Change change)
{
    if (request.http.has_param("reject") && request.http.get_param_value("reject").empty())
        return badRequest();
    const std::string& memoryId = request.params.at("id");
    const auto linked = store.withDatabase([&](SQLite::Database& db) -> std::optional<std::optional<std::string>> {
        if (!ownsMemory(db, request.userId, memoryId))
            return std::nullopt;
        SQLite::Transaction transaction(db);
        change(db);
        if (request.http.has_param("reject"))
            reject(db, memoryId, request.http.get_param_value("reject"));
        transaction.commit();
        return currentLink(db, memoryId);
    });
    if (!linked)
        return errorReply(404, "Memory not found", "NOT_FOUND");
    shapes.update(request.userId, "Transcript", {{"id", memoryId}, {"eventId", *linked}, {"updatedAt", internetNow()}});
    return jsonReply(200, ordered_json{{"success", true}});
}

Reply putLink(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isLinkTarget(*body))
        return badRequest();
    return changeLink(store, shapes, request, [&](SQLite::Database& db) {
        SQLite::Statement link(db, "INSERT OR REPLACE INTO memory_calendar_links (memory_id, event_id, link) VALUES (?, ?, ?)");
        link.bind(1, request.params.at("id"));
        link.bind(2, (*body)["eventId"].get<std::string>());
        link.bind(3, body->dump());
        link.exec();
    });
}

// Without "?reject=" the link goes; with it, only a link to the rejected event goes.
Reply deleteLink(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    return changeLink(store, shapes, request, [&](SQLite::Database& db) {
        if (request.http.has_param("reject"))
            return;
        SQLite::Statement unlink(db, "DELETE FROM memory_calendar_links WHERE memory_id = ?");
        unlink.bind(1, request.params.at("id"));
        unlink.exec();
    });
}

} // namespace

void CalendarNow::set(Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    now_ = now;
}

Clock::time_point CalendarNow::get() const
{
    std::lock_guard lock(mutex_);
    return now_.value_or(Clock::now());
}

std::vector<std::string> rejectedCalendarEvents(Store& store, const std::string& memoryId)
{
    return store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, "SELECT event_id FROM memory_calendar_rejections WHERE memory_id = ? ORDER BY event_id");
        query.bind(1, memoryId);
        std::vector<std::string> events;
        while (query.executeStep())
            events.push_back(query.getColumn(0).getString());
        return events;
    });
}

void addCalendarRoutes(Router& router, Store& store, ShapeLog& shapes, const CalendarNow& now)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(calendarSchema); });
    router.add("GET", "/api/private/mobile/calendar/events", true,
        [&store, &now](const RouteRequest& request) { return calendarEvents(store, now, request); });
    router.add("PUT", linkPath, true,
        [&store, &shapes](const RouteRequest& request) { return putLink(store, shapes, request); });
    router.add("DELETE", linkPath, true,
        [&store, &shapes](const RouteRequest& request) { return deleteLink(store, shapes, request); });
}

} // namespace keldra::devserver
