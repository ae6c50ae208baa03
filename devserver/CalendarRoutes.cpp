/*
 * Serves a made-up calendar placed around a settable instant and keeps which memory is linked to
 * which event. Events are built afresh for each request and never stored; the database holds the
 * links, the rejections and, inside each memory's meeting JSON, a second account of the link. PUT
 * and DELETE both go through changeLink, which checks ownership, runs their own SQL step, applies
 * a rejection, rewrites the meeting JSON in the same transaction and then passes the outcome to
 * the shape log. The tables refer to memories, so the schema step belongs after the one that
 * creates that table.
 */
#include "devserver/CalendarRoutes.h"

#include "devserver/MemoryRows.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ctime>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;
using Clock = std::chrono::system_clock;
using std::chrono::hours;
using std::chrono::minutes;

// The primary keys carry the rules: a memory has at most one link, while it can reject many
// events, each once. The statements can be run repeatedly, which storeCalendarLink relies on.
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

// Writes UTC with a literal ".000", so fractions of a second are lost. A four-digit year takes 24
// characters plus the terminator, which fits the buffer.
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
    // Indexes the text without a bounds check, so the length test has to come first in the
    // condition below.
    const auto digitsAt = [&text](std::initializer_list<std::size_t> positions) {
        return std::ranges::all_of(positions, [&text](std::size_t i) { return std::isdigit(static_cast<unsigned char>(text[i])) != 0; });
    };
    // The digit test is needed because "%d" alone would also take leading spaces and signs. "%n"
    // is not counted among the six conversions; it must report 19, which shows that the seconds
    // were read in full.
    if (text.size() < 20 || !digitsAt({0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &utc.tm_year, &utc.tm_mon,
                                &utc.tm_mday, &utc.tm_hour, &utc.tm_min, &utc.tm_sec, &consumed) != 6
        || consumed != 19 || text[4] != '-' || text[10] != 'T' || text.back() != 'Z')
        return std::nullopt;
    // Index 19 is the first character after the seconds. In "2024-05-01T09:30:00.250Z" the scan
    // starts at 20 and stops at 23, which is the last index of 24 characters and so the "Z".
    // Anything else between the digits and the "Z" fails the next test. The fraction itself does
    // not enter the result.
    std::size_t fraction = 19;
    if (text[fraction] == '.') {
        ++fraction;
        while (fraction < text.size() && std::isdigit(static_cast<unsigned char>(text[fraction])))
            ++fraction;
    }
    // Second 60 is let through for leap seconds; timegm carries it into the next minute.
    if (fraction != text.size() - 1 || utc.tm_mon < 1 || utc.tm_mon > 12 || utc.tm_mday < 1 || utc.tm_mday > 31
        || utc.tm_hour > 23 || utc.tm_min > 59 || utc.tm_sec > 60)
        return std::nullopt;
    // The tm structure counts years from 1900 and months from 0, so May 2024 becomes 124 and 4.
    utc.tm_year -= 1900;
    utc.tm_mon -= 1;
    // timegm reads the fields as UTC; mktime would shift them by the machine's time zone.
    return Clock::from_time_t(timegm(&utc));
}

// The time points stand beside the JSON so that the window test needs no parsing, and because
// all-day events drop "end" from their JSON while still having an end here.
struct DemoEvent {
    ordered_json json;
    Clock::time_point start;
    Clock::time_point end;
};

// "self" is present only for the user's own entry; the others lack the key instead of carrying
// false.
ordered_json invitee(const char* name, const char* email, bool self)
{
    ordered_json person{{"name", name}, {"email", email}, {"rsvp", "accepted"}};
    if (self)
        person["self"] = true;
    return person;
}

// An event that is not linkable lacks "providerId" and "calendarId", the two ids isLinkTarget
// demands, as well as "url". Keys keep the order in which they are set here.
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

// A stand-up under way, a review later today, an unlinkable local event earlier, an all-day event
// and yesterday's one-to-one.
std::vector<DemoEvent> demoEvents(Clock::time_point now)
{
    std::vector<DemoEvent> events;
    events.push_back(timedEvent("ev-standup", "Daily Standup", now - minutes(10), now + minutes(20), true));
    events.back().json["invitees"] = ordered_json::array({invitee("Dana Reyes", "dana@keldra.local", false),
        invitee("Demo User", "demo@keldra.local", true), invitee("Sam Ortiz", "sam@keldra.local", false)});
    events.push_back(timedEvent("ev-review", "Design review", now + hours(2), now + hours(3), true));
    events.push_back(timedEvent("ev-dentist", "Dentist", now - hours(3), now - hours(2), false));
    // Midnight in UTC, not local time, so the all-day event covers the UTC day that contains now.
    const auto day = std::chrono::floor<std::chrono::days>(now);
    DemoEvent allDay = timedEvent("ev-offsite", "Team offsite", day, day + hours(24), true);
    // timedEvent has written an end and a false "isAllDay"; both are corrected in the JSON only,
    // and the struct's end still bounds the window test.
    allDay.json.erase("end");
    allDay.json["isAllDay"] = true;
    events.push_back(std::move(allDay));
    // It runs from 26 hours to 25 hours 30 minutes before now, so it lasts half an hour.
    events.push_back(timedEvent("ev-one-on-one", "Dana / Demo 1:1", now - hours(26), now - hours(25) - minutes(30), true));
    events.back().json["invitees"] = ordered_json::array(
        {invitee("Dana Reyes", "dana@keldra.local", false), invitee("Demo User", "demo@keldra.local", true)});
    return events;
}

// Further out in the week, shown only by the calendar window: a planning meeting the day after
// tomorrow, a retro the day before yesterday and a holiday in four days.
std::vector<DemoEvent> weekEvents(Clock::time_point now)
{
    const auto day = std::chrono::floor<std::chrono::days>(now);
    std::vector<DemoEvent> events;
    // Hours are counted from today's UTC midnight: 48 + 9 is 09:00 two days ahead, and in the next
    // event minus (48 - 15), that is minus 33, is 15:00 two days back.
    events.push_back(timedEvent("ev-planning", "Sprint planning", day + hours(48 + 9), day + hours(48 + 10), true));
    events.push_back(timedEvent("ev-retro", "Retro", day - hours(48 - 15), day - hours(48 - 16), true));
    DemoEvent holiday = timedEvent("ev-holiday", "Public holiday", day + hours(96), day + hours(120), false);
    holiday.json.erase("end");
    holiday.json["isAllDay"] = true;
    events.push_back(std::move(holiday));
    return events;
}

// The link table holds no user, so the join with memories keeps other users' links out. Several
// memories may link the same event; the lowest id wins, which keeps the answer stable between
// requests.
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
    // A missing parameter arrives as an empty string, which parseTime refuses, so it gets the same
    // 400 as a malformed one.
    const auto from = parseTime(request.http.get_param_value("from"));
    const auto to = parseTime(request.http.get_param_value("to"));
    if (!from || !to || *to <= *from)
        return errorReply(400, "Invalid calendar window", "BAD_REQUEST");
    ordered_json events = ordered_json::array();
    store.withDatabase([&](SQLite::Database& db) {
        std::vector<DemoEvent> shown = demoEvents(now.get());
        for (DemoEvent& event : weekEvents(now.get()))
            shown.push_back(std::move(event));
        for (DemoEvent& event : shown) {
            // Any overlap counts, but touching does not: for a window from 10:00 to 12:00, an
            // event from 09:30 to 10:30 is shown, while one ending at 10:00 or starting at 12:00
            // is left out.
            if (event.start >= *to || event.end <= *from)
                continue;
            if (auto memoryId = linkedMemory(db, request.userId, event.json["id"].get<std::string>()))
                event.json["memoryId"] = *memoryId;
            events.push_back(std::move(event.json));
        }
    });
    return jsonReply(200, ordered_json{{"events", std::move(events)}});
}

// A missing key and a null are treated alike and pass only when optional. An empty string also
// passes only when optional; any other type always fails.
bool isText(const ordered_json& object, const char* key, bool optional)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return optional;
    return it->is_string() && (optional || !it->get_ref<const std::string&>().empty());
}

// Checks the whole body before anything is written, so the link code can read "eventId" as text
// without testing it again.
bool isLinkTarget(const ordered_json& body)
{
    if (!isText(body, "providerId", false) || !isText(body, "calendarId", false) || !isText(body, "eventId", false)
        || !isText(body, "seriesId", true))
        return false;
    // "auto" is the one value a client may send. A link made by the user leaves the key out, and
    // linkedEvent then fills in "user".
    if (const auto source = body.find("source"); source != body.end() && *source != "auto")
        return false;
    const auto snapshot = body.find("snapshot");
    if (snapshot == body.end() || snapshot->is_null())
        return true;
    return snapshot->is_object() && isText(*snapshot, "scheduledStart", false)
        && isText(*snapshot, "scheduledEnd", false) && isText(*snapshot, "title", true) && isText(*snapshot, "url", true);
}

// A memory of another user and one that does not exist give the same false, so callers answer both
// with the same 404.
bool ownsMemory(SQLite::Database& db, const std::string& userId, const std::string& memoryId)
{
    SQLite::Statement query(db, "SELECT 1 FROM memories WHERE id = ? AND user_id = ?");
    query.bind(1, memoryId);
    query.bind(2, userId);
    return query.executeStep();
}

// Repeating a rejection changes nothing. The link is deleted only when it names this very event,
// so turning down one event leaves a link to another in place. The two statements rely on the
// caller's transaction to take effect together.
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

// The memory's meeting JSON: an object, empty when it has none or it cannot be read.
ordered_json storedMeeting(SQLite::Database& db, const std::string& memoryId)
{
    SQLite::Statement query(db, "SELECT meeting FROM memories WHERE id = ?");
    query.bind(1, memoryId);
    if (!query.executeStep() || query.getColumn(0).isNull())
        return ordered_json::object();
    // With exceptions turned off, unreadable text yields a discarded value, which is not an object
    // and so ends as the empty one.
    auto meeting = ordered_json::parse(query.getColumn(0).getString(), nullptr, false);
    return meeting.is_object() ? meeting : ordered_json::object();
}

// Also moves the memory's "updated_at", even when the meeting JSON comes out unchanged.
void storeMeeting(SQLite::Database& db, const std::string& memoryId, const ordered_json& meeting)
{
    SQLite::Statement update(db, "UPDATE memories SET meeting = ?, updated_at = ? WHERE id = ?");
    update.bind(1, meeting.dump());
    update.bind(2, internetNow());
    update.bind(3, memoryId);
    update.exec();
}

// The link as the meeting JSON keeps it: the target's ids, how it was made, and its snapshot with
// the invitees of the demo event it names.
ordered_json linkedEvent(const ordered_json& target, Clock::time_point now)
{
    ordered_json event;
    // Only these ids are copied, so other members of the request body stay out of the meeting
    // JSON; the link table keeps the full body. A null "seriesId" is dropped here.
    for (const char* key : {"providerId", "calendarId", "eventId", "seriesId"}) {
        if (target.contains(key) && target[key].is_string())
            event[key] = target[key];
    }
    event["source"] = target.value("source", "user");
    const auto snapshot = target.find("snapshot");
    if (snapshot == target.end() || !snapshot->is_object())
        return event;
    event["snapshot"] = *snapshot;
    // Invitees come from the demo data and replace those in the client's snapshot when the event
    // has some. The events of weekEvents are not searched, and they have none.
    for (const DemoEvent& demo : demoEvents(now)) {
        if (demo.json["id"] == target["eventId"] && demo.json.contains("invitees"))
            event["snapshot"]["invitees"] = demo.json["invitees"];
    }
    return event;
}

// The meeting JSON after a change of the link: the linked event set or removed, a rejected event
// gone from the link and the suggestions.
ordered_json changedMeeting(ordered_json meeting, const std::optional<ordered_json>& linked,
    const std::optional<std::string>& rejected)
{
    // A "calendarLink" of another type is replaced by a fresh object instead of being an error.
    ordered_json link = meeting.contains("calendarLink") && meeting["calendarLink"].is_object()
        ? meeting["calendarLink"] : ordered_json::object();
    // The link is set before the rejection is applied, so linking "ev-review" with
    // "?reject=ev-review" ends unlinked. The table agrees, since reject deletes the row the change
    // has just inserted.
    if (linked)
        link["event"] = *linked;
    if (rejected) {
        if (link.contains("event") && link["event"].value("eventId", "") == *rejected)
            link.erase("event");
        if (link.contains("suggestions") && link["suggestions"].is_array()) {
            ordered_json kept = ordered_json::array();
            for (const auto& suggestion : link["suggestions"]) {
                // Entries that are not objects cannot name the rejected event and are kept.
                if (!suggestion.is_object() || suggestion.value("eventId", "") != *rejected)
                    kept.push_back(suggestion);
            }
            link["suggestions"] = std::move(kept);
        }
    }
    // An empty object is never stored: the key goes once neither an event, nor suggestions, nor
    // anything else is left in it.
    if (link.empty())
        meeting.erase("calendarLink");
    else
        meeting["calendarLink"] = std::move(link);
    return meeting;
}

// Runs the change on the user's memory; the linked event id and the meeting JSON then reach its
// shape row. The change answers the link's event for the meeting JSON, or none to drop it.
template <class Change>
Reply changeLink(Store& store, ShapeLog& shapes, const RouteRequest& request, Change change)
{
    // An empty "reject" is refused before the database is touched, since it names no event.
    if (request.http.has_param("reject") && request.http.get_param_value("reject").empty())
        return badRequest();
    const std::string& memoryId = request.params.at("id");
    const std::optional<std::string> rejected = request.http.has_param("reject")
        ? std::optional(request.http.get_param_value("reject")) : std::nullopt;
    const auto changed = store.withDatabase([&](SQLite::Database& db) -> std::optional<ShapeLog::Row> {
        if (!ownsMemory(db, request.userId, memoryId))
            return std::nullopt;
        // Rolls back on destruction unless committed, so an exception in any step leaves the link,
        // the rejection and the meeting JSON as they were.
        SQLite::Transaction transaction(db);
        // Must run before reject, which otherwise could not remove a link that this same request
        // creates.
        std::optional<ordered_json> linked = change(db);
        ordered_json meeting = storedMeeting(db, memoryId);
        // This is the plain DELETE: no new link and no rejection, so the event goes whatever it
        // is. With a rejection, changedMeeting compares the ids first.
        if (!linked && !rejected && meeting.contains("calendarLink") && meeting["calendarLink"].is_object())
            meeting["calendarLink"].erase("event");
        if (rejected)
            reject(db, memoryId, *rejected);
        storeMeeting(db, memoryId, changedMeeting(std::move(meeting), linked, rejected));
        transaction.commit();
        // Read back from the table instead of being derived from the request, so it shows what
        // really remains. No link gives an empty value for "eventId".
        return ShapeLog::Row{{"eventId", currentLink(db, memoryId)}};
    });
    if (!changed)
        return errorReply(404, "Memory not found", "NOT_FOUND");
    // Reached only after the commit, so the shape row never shows a change that was rolled back.
    mirrorMemoryChange(store, shapes, request.userId, memoryId, *changed);
    return jsonReply(200, ordered_json{{"success", true}});
}

Reply putLink(Store& store, ShapeLog& shapes, const CalendarNow& now, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isLinkTarget(*body))
        return badRequest();
    return changeLink(store, shapes, request, [&](SQLite::Database& db) -> std::optional<ordered_json> {
        // The memory is the key, so a new link replaces the earlier one instead of failing.
        SQLite::Statement link(db, "INSERT OR REPLACE INTO memory_calendar_links (memory_id, event_id, link) VALUES (?, ?, ?)");
        link.bind(1, request.params.at("id"));
        link.bind(2, (*body)["eventId"].get<std::string>());
        link.bind(3, body->dump());
        link.exec();
        return linkedEvent(*body, now.get());
    });
}

// Without "?reject=" the link goes; with it, only a link to the rejected event goes.
Reply deleteLink(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    return changeLink(store, shapes, request, [&](SQLite::Database& db) -> std::optional<ordered_json> {
        // The row is left alone here; reject, called next by changeLink, removes it only if it
        // names the rejected event.
        if (request.http.has_param("reject"))
            return std::nullopt;
        SQLite::Statement unlink(db, "DELETE FROM memory_calendar_links WHERE memory_id = ?");
        unlink.bind(1, request.params.at("id"));
        unlink.exec();
        return std::nullopt;
    });
}

} // namespace

// Once set, the instant stands still until the next call; there is no way back to the system
// clock.
void CalendarNow::set(Clock::time_point now)
{
    std::lock_guard lock(mutex_);
    now_ = now;
}

// While nothing is set, each call reads the system clock, so two calls can differ slightly. The
// lock lets a test set the instant while requests are being served.
Clock::time_point CalendarNow::get() const
{
    std::lock_guard lock(mutex_);
    return now_.value_or(Clock::now());
}

// Leaves out the events of weekEvents and adds no "memoryId", since it has no database to look
// links up in.
ordered_json demoCalendarEvents(Clock::time_point now)
{
    ordered_json events = ordered_json::array();
    for (DemoEvent& event : demoEvents(now))
        events.push_back(std::move(event.json));
    return events;
}

// Creates the tables itself, so it may run before addCalendarRoutes. It writes only the link row:
// the meeting JSON and the shape row are left to the caller. A target without "eventId" throws.
void storeCalendarLink(Store& store, const std::string& memoryId, const ordered_json& target)
{
    store.withDatabase([&](SQLite::Database& db) {
        db.exec(calendarSchema);
        SQLite::Statement link(db,
            "INSERT OR IGNORE INTO memory_calendar_links (memory_id, event_id, link) VALUES (?, ?, ?)");
        link.bind(1, memoryId);
        link.bind(2, target.at("eventId").get<std::string>());
        link.bind(3, target.dump());
        link.exec();
    });
}

// Sorted by id, so the order does not tell when an event was turned down.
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

// The handlers keep references, so the store, the shape log and the clock must outlive the router.
void addCalendarRoutes(Router& router, Store& store, ShapeLog& shapes, const CalendarNow& now)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(calendarSchema); });
    router.add("GET", "/api/private/mobile/calendar/events", true,
        [&store, &now](const RouteRequest& request) { return calendarEvents(store, now, request); });
    router.add("PUT", linkPath, true,
        [&store, &shapes, &now](const RouteRequest& request) { return putLink(store, shapes, now, request); });
    router.add("DELETE", linkPath, true,
        [&store, &shapes](const RouteRequest& request) { return deleteLink(store, shapes, request); });
}

} // namespace keldra::devserver
