/*
 * Serves a user's memories over HTTP from the memories and memory_audio tables. A typical editing
 * handler checks the JSON body, updates the row by id and user through updateMemory(), passes the
 * changed columns to the shape row and answers with the stored time; a memory of another user is
 * answered as not found. Summaries and rebuilds are checked here and then handed to MemoryJobs.
 * Audio bytes do not pass through these handlers, which give out signed storage addresses and keep
 * the object path. The seeding functions write the same tables, so seeded memories are read like
 * any other.
 */
#include "devserver/MemoryRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/MemoryJobs.h"
#include "devserver/MemoryRows.h"
#include "devserver/RecordingMemory.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/SpeechRoutes.h"
#include "devserver/StorageRoutes.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr const char* prefix = "/api/private/mobile/memories";
constexpr std::int64_t defaultSearchLimit = 20;
constexpr std::int64_t defaultListLimit = 30;
// Listing is capped by this too, because both routes read their limit through parseLimit().
constexpr std::int64_t maxSearchLimit = 100;

// Fixed texts where the real backend writes with a model.
constexpr const char* namedTitle = "Ideas and follow-ups";
// improveNotes() also compares the note with this text, which is how a second run on an improved
// note comes to answer "unchanged".
constexpr const char* improvedNotes = "Key points\n- The next steps are agreed.\n- Every action has an owner and a date.";
// The longest note the stand-in improves, in bytes.
constexpr std::size_t improvableNoteBytes = 20000;
constexpr const char* writerModel = "stand-in";

std::string timeText(std::int64_t unixSeconds, int millis)
{
    const auto seconds = static_cast<std::time_t>(unixSeconds);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    // strftime returns the length it wrote, which is where the milliseconds are appended: second 0
    // with 7 gives "1970-01-01T00:00:00.007Z". The fixed width of each part makes such texts
    // compare in time order, which the queries sorting by created_at and updated_at rely on.
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    std::snprintf(text + length, sizeof text - length, ".%03dZ", millis);
    return text;
}

// Internet date-time with milliseconds, in UTC.
std::string nowText()
{
    // The clock is read once and split afterwards, so the seconds and the milliseconds belong to
    // the same instant.
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch()).count();
    return timeText(millis / 1000, static_cast<int>(millis % 1000));
}

// Parses a text the store itself wrote.
ordered_json storedJSON(const SQLite::Column& column, ordered_json fallback)
{
    if (column.isNull())
        return fallback;
    // Parsing without exceptions turns unreadable text into a discarded value and so into the
    // fallback. A stored JSON null does parse and is returned as null, so callers that need an
    // object or array still have to test the type.
    auto value = ordered_json::parse(column.getString(), nullptr, false);
    return value.is_discarded() ? fallback : value;
}

bool ownsMemory(SQLite::Database& db, const std::string& userId, const std::string& memoryId)
{
    // There is no condition on deleted_at, so a memory in the trash still counts as the user's.
    SQLite::Statement query(db, "SELECT 1 FROM memories WHERE id = ? AND user_id = ?");
    query.bind(1, memoryId);
    query.bind(2, userId);
    return query.executeStep();
}

Reply memoryNotFound()
{
    // Handlers use this both for an id that does not exist and for one that belongs to someone
    // else, so the reply does not tell the two apart.
    return errorReply(404, "Memory not found", "NOT_FOUND");
}

const std::string* stringMember(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    // The pointer goes into the given object, so that object must be a variable that outlives the
    // use of the result.
    return it != object.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
}

// A present key must hold a string; a missing key or null is no value.
bool readOptionalString(const ordered_json& object, const char* key, std::optional<std::string>& value)
{
    // False means a wrong type only. When the key is missing or null, value keeps what it held
    // before the call.
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    value = it->get<std::string>();
    return true;
}

// A capture input is a text or a person {"name", optional "email"}.
bool isCaptureInput(const ordered_json& value)
{
    if (value.is_string())
        return true;
    if (!value.is_object() || !stringMember(value, "name"))
        return false;
    // The name is required and must be text, while the email may be missing or null;
    // {"name":"Ann","email":5} is refused.
    const auto email = value.find("email");
    return email == value.end() || email->is_null() || email->is_string();
}

bool isCaptureInputs(const ordered_json& value)
{
    if (!value.is_object())
        return false;
    // An empty object passes, which lets a client clear its inputs. One bad input refuses the
    // whole set.
    for (const auto& [key, input] : value.items()) {
        if (!isCaptureInput(input))
            return false;
    }
    return true;
}

std::string memoryPath(const std::string& suffix = {})
{
    // The "{id}" segment is what the handlers read back with params.at("id"), which throws for a
    // route registered without it.
    return std::string(prefix) + "/{id}" + suffix;
}

// The detail reply's form of the link the meeting JSON holds: the snapshot's members at the top and
// each invitee's "self" as "isSelf".
ordered_json calendarEventJSON(const ordered_json& linked)
{
    ordered_json event;
    // These four members are always present in the reply, as an empty text when the link lacks
    // them. The snapshot's members below are left out instead.
    for (const char* key : {"providerId", "calendarId", "eventId", "source"})
        event[key] = linked.value(key, "");
    const ordered_json snapshot = linked.value("snapshot", ordered_json::object());
    for (const char* key : {"title", "scheduledStart", "scheduledEnd", "url"}) {
        if (snapshot.contains(key))
            event[key] = snapshot[key];
    }
    if (snapshot.contains("invitees")) {
        event["invitees"] = ordered_json::array();
        // Each invitee is copied by the loop, so it can be changed and moved without touching the
        // snapshot. {"name":"Ann","self":true} becomes {"name":"Ann","isSelf":true}, and an
        // invitee without "self" gets false.
        for (ordered_json invitee : snapshot["invitees"]) {
            invitee["isSelf"] = invitee.value("self", false);
            invitee.erase("self");
            event["invitees"].push_back(std::move(invitee));
        }
    }
    return event;
}

void putCalendarLink(ordered_json& memory, const SQLite::Column& meetingColumn)
{
    const ordered_json meeting = storedJSON(meetingColumn, ordered_json::object());
    // The type is tested first because value() throws on JSON that is not an object.
    const ordered_json link = meeting.is_object() ? meeting.value("calendarLink", ordered_json::object())
                                                  : ordered_json::object();
    if (link.contains("event") && link["event"].is_object())
        memory["calendarEvent"] = calendarEventJSON(link["event"]);
    // The suggestions are always an array, possibly empty, whereas "calendarEvent" appears only
    // when an event is linked.
    memory["calendarSuggestions"] = link.contains("suggestions") && link["suggestions"].is_array()
        ? link["suggestions"] : ordered_json::array();
}

// The stored transcript, else the structured segments with their word count; null when neither.
ordered_json transcriptJSON(SQLite::Statement& row)
{
    if (!row.getColumn("transcript").isNull())
        return storedJSON(row.getColumn("transcript"), ordered_json::object());
    // A missing or unreadable output falls back to null, which fails the array test and leaves the
    // detail reply without a "transcript" member.
    const ordered_json segments = storedJSON(row.getColumn("output"), nullptr);
    if (!segments.is_array())
        return nullptr;
    std::int64_t words = 0;
    for (const auto& segment : segments) {
        std::string_view text = segment.is_object() && segment.contains("text") && segment["text"].is_string()
            ? std::string_view(segment["text"].get_ref<const std::string&>()) : std::string_view();
        // The flag starts afresh in each segment, so the last word of one and the first of the
        // next count as two even without a space between them.
        bool inWord = false;
        for (const char c : text) {
            const bool space = std::isspace(static_cast<unsigned char>(c)) != 0;
            // A word is counted at its first character, that is at a non-space that follows a
            // space or the start of the text. " Send  it" therefore adds 2, and runs of spaces add
            // nothing.
            words += !space && !inWord;
            inWord = !space;
        }
    }
    return ordered_json{{"segments", segments}, {"wordCount", words}};
}

ordered_json memoryDetailJSON(SQLite::Statement& row)
{
    // The row must stand on a result of a query selecting all columns, since they are looked up by
    // name. Columns that may be null, such as the duration, notes and capture type, are left out
    // of the reply when they are.
    ordered_json memory{{"id", row.getColumn("id").getString()}, {"title", row.getColumn("title").getString()},
        {"updatedAt", row.getColumn("updated_at").getString()}};
    if (!row.getColumn("duration_seconds").isNull())
        memory["durationSeconds"] = row.getColumn("duration_seconds").getInt64();
    memory["type"] = row.getColumn("type").getString();
    memory["status"] = row.getColumn("status").getString();
    memory["summary"] = storedJSON(row.getColumn("summary"), ordered_json::object());
    memory["tags"] = storedJSON(row.getColumn("tags"), ordered_json::array());
    if (auto transcript = transcriptJSON(row); !transcript.is_null())
        memory["transcript"] = std::move(transcript);
    if (!row.getColumn("notes").isNull())
        memory["notes"] = row.getColumn("notes").getString();
    memory["tasks"] = ordered_json::array();
    if (!row.getColumn("capture_type").isNull())
        memory["captureType"] = row.getColumn("capture_type").getString();
    putCalendarLink(memory, row.getColumn("meeting"));
    // Members the detail record ignores; other screens of the client read them.
    memory["attendees"] = storedJSON(row.getColumn("attendees"), ordered_json::array());
    memory["isFavorite"] = row.getColumn("is_favorite").getInt() != 0;
    memory["captureInputs"] = storedJSON(row.getColumn("capture_inputs"), ordered_json::object());
    memory["createdAt"] = row.getColumn("created_at").getString();
    return memory;
}

std::string snippetOf(SQLite::Statement& row)
{
    // Any notes that are not null win, even an empty text, which then gives an empty snippet
    // rather than the summary's.
    if (!row.getColumn("notes").isNull())
        return row.getColumn("notes").getString();
    const auto summary = storedJSON(row.getColumn("summary"), ordered_json::object());
    const std::string* text = stringMember(summary, "text");
    return text ? *text : std::string();
}

ordered_json itemJSON(SQLite::Statement& row)
{
    // Listing, search and newestMemoryItems() share this form, so a change here reaches all three.
    // "isRead" is a constant, not a stored value.
    ordered_json item{{"id", row.getColumn("id").getString()}, {"type", row.getColumn("type").getString()},
        {"title", row.getColumn("title").getString()}, {"snippet", snippetOf(row)},
        {"updatedAt", row.getColumn("updated_at").getString()}};
    if (!row.getColumn("duration_seconds").isNull())
        item["durationSeconds"] = row.getColumn("duration_seconds").getInt64();
    item["tags"] = storedJSON(row.getColumn("tags"), ordered_json::array());
    item["isRead"] = true;
    item["isFavorite"] = row.getColumn("is_favorite").getInt() != 0;
    if (!row.getColumn("workspace_id").isNull())
        item["workspaceId"] = row.getColumn("workspace_id").getString();
    item["status"] = row.getColumn("status").getString();
    if (!row.getColumn("capture_type").isNull())
        item["captureType"] = row.getColumn("capture_type").getString();
    return item;
}

Reply memoryDetail(Store& store, const RouteRequest& request)
{
    auto memory = store.withDatabase([&](SQLite::Database& db) -> std::optional<ordered_json> {
        // The user is part of the condition, so a foreign memory yields no row and ends as a 404.
        // Trashed memories are still served here, unlike in the list.
        SQLite::Statement row(db, "SELECT * FROM memories WHERE id = ? AND user_id = ?");
        row.bind(1, request.params.at("id"));
        row.bind(2, request.userId);
        if (!row.executeStep())
            return std::nullopt;
        return memoryDetailJSON(row);
    });
    return memory ? jsonReply(200, *memory) : memoryNotFound();
}

std::optional<std::int64_t> parseLimit(const std::string& text)
{
    std::int64_t limit = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    // The whole text must be a number of at least 1: "20x", "0" and an empty text are refused,
    // while "500" is accepted and lowered to 100.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || limit < 1)
        return std::nullopt;
    return std::min(limit, maxSearchLimit);
}

// A page cursor is the decimal offset of the page's first memory.
std::optional<std::int64_t> parseCursor(const std::string& text)
{
    std::int64_t offset = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), offset);
    // Unlike a limit, an offset of 0 is valid and there is no upper bound. An offset past the end
    // gives an empty page.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || offset < 0)
        return std::nullopt;
    return offset;
}

// The user's memories out of the trash, newest first and the undated last, a page at a time.
Reply listMemories(Store& store, const RouteRequest& request)
{
    std::int64_t limit = defaultListLimit;
    if (request.http.has_param("limit")) {
        const auto parsed = parseLimit(request.http.get_param_value("limit"));
        if (!parsed)
            return errorReply(400, "Invalid limit", "BAD_REQUEST");
        limit = *parsed;
    }
    std::int64_t offset = 0;
    if (request.http.has_param("cursor")) {
        const auto parsed = parseCursor(request.http.get_param_value("cursor"));
        if (!parsed)
            return errorReply(400, "Invalid cursor", "BAD_REQUEST");
        offset = *parsed;
    }
    ordered_json page = store.withDatabase([&](SQLite::Database& db) {
        // The id as last sort key settles equal times. Without it, memories created at the same
        // instant could change places between requests, and a page taken by offset could repeat
        // one and miss another.
        SQLite::Statement rows(db,
            "SELECT * FROM memories WHERE user_id = ? AND deleted_at IS NULL "
            "ORDER BY is_undated, created_at DESC, id LIMIT ? OFFSET ?");
        rows.bind(1, request.userId);
        rows.bind(2, limit);
        rows.bind(3, offset);
        ordered_json items = ordered_json::array();
        while (rows.executeStep())
            items.push_back(itemJSON(rows));
        // The total uses the same condition as the page, which the test for a next page depends
        // on; the two conditions must be changed together.
        SQLite::Statement count(db, "SELECT COUNT(*) FROM memories WHERE user_id = ? AND deleted_at IS NULL");
        count.bind(1, request.userId);
        count.executeStep();
        const std::int64_t total = count.getColumn(0).getInt64();
        // The size has to be read before the items are moved into the reply. With 75 memories and
        // pages of 30, offset 30 leads to the cursor "60", and offset 60 finds 15 items, reaches
        // 75 and gives no cursor.
        const std::int64_t next = offset + static_cast<std::int64_t>(items.size());
        ordered_json reply{{"items", std::move(items)}};
        if (next < total)
            reply["nextCursor"] = std::to_string(next);
        reply["totalCount"] = total;
        return reply;
    });
    return jsonReply(200, page);
}

// Matches titles and notes, case-insensitively for ASCII letters; title matches rank first.
Reply searchMemories(Store& store, const RouteRequest& request)
{
    if (!request.http.has_param("q"))
        return errorReply(400, "Missing query", "BAD_REQUEST");
    const std::string query = request.http.get_param_value("q");
    std::int64_t limit = defaultSearchLimit;
    if (request.http.has_param("limit")) {
        const auto parsed = parseLimit(request.http.get_param_value("limit"));
        if (!parsed)
            return errorReply(400, "Invalid limit", "BAD_REQUEST");
        limit = *parsed;
    }
    ordered_json items = ordered_json::array();
    ordered_json relevance = ordered_json::object();
    // An empty query is answered without the database, because instr() finds an empty text in
    // every title and would match all memories.
    if (!query.empty()) {
        store.withDatabase([&](SQLite::Database& db) {
            // The numbered parameter ?1 stands in several places but is bound once. instr()
            // compares plain text, so "%" and "_" in a query are ordinary characters rather than
            // wildcards as they would be with LIKE.
            SQLite::Statement rows(db,
                "SELECT *, instr(lower(title), lower(?1)) > 0 AS in_title FROM memories WHERE user_id = ?2 "
                "AND (instr(lower(title), lower(?1)) > 0 OR instr(lower(coalesce(notes, '')), lower(?1)) > 0) "
                "ORDER BY in_title DESC, updated_at DESC LIMIT ?3");
            rows.bind(1, query);
            rows.bind(2, request.userId);
            rows.bind(3, limit);
            while (rows.executeStep()) {
                // The scores are keyed by memory id beside the list: 1.0 for a match in the title,
                // 0.5 for one in the notes only.
                relevance[rows.getColumn("id").getString()] = rows.getColumn("in_title").getInt() ? 1.0 : 0.5;
                items.push_back(itemJSON(rows));
            }
        });
    }
    return jsonReply(200, ordered_json{{"items", std::move(items)}, {"query", query}, {"relevance", relevance}});
}

// Runs one change of a column group on the user's memory; false when the memory is not theirs.
template <class Bind>
bool updateMemory(Store& store, const RouteRequest& request, const std::string& assignments, Bind bind)
{
    return store.withDatabase([&](SQLite::Database& db) {
        // The assignments are put into the SQL as they stand, so callers must pass fixed texts and
        // bring values in through bind.
        SQLite::Statement update(
            db, "UPDATE memories SET " + assignments + ", updated_at = ? WHERE id = ? AND user_id = ?");
        // The callback fills its parameters from 1 and returns the next free number, where the
        // time, id and user follow. setCapture() binds 1 and 2 and returns 3, so these become 3, 4
        // and 5; a wrong return value would shift all three.
        const int next = bind(update);
        update.bind(next, nowText());
        update.bind(next + 1, request.params.at("id"));
        update.bind(next + 2, request.userId);
        // No changed row means that the memory is missing or foreign, which the callers turn into
        // a 404.
        return update.exec() > 0;
    });
}

std::string updatedAtOf(Store& store, const RouteRequest& request)
{
    return store.withDatabase([&](SQLite::Database& db) {
        // The time is read back from the row, since updateMemory() does not hand out the one it
        // wrote. The current time stands in if the row has gone in the meantime.
        SQLite::Statement query(db, "SELECT updated_at FROM memories WHERE id = ?");
        query.bind(1, request.params.at("id"));
        return query.executeStep() ? query.getColumn(0).getString() : nowText();
    });
}

// The memory's row of the shape service follows the change.
void mirrorRouteChange(Store& store, ShapeLog& shapes, const RouteRequest& request, ShapeLog::Row changes)
{
    mirrorMemoryChange(store, shapes, request.userId, request.params.at("id"), std::move(changes));
}

std::string flag(bool value)
{
    return value ? "true" : "false";
}

Reply memoryMutationReply(Store& store, const RouteRequest& request)
{
    return jsonReply(200, ordered_json{{"success", true}, {"updatedAt", updatedAtOf(store, request)}});
}

// A PUT whose body carries one string member, stored by `assignment` (its value is parameter 1) and
// served as `shapeColumn`.
Reply setText(Store& store, ShapeLog& shapes, const RouteRequest& request, const char* key, const char* assignment,
    const char* shapeColumn)
{
    const auto body = objectBody(request);
    // The value points into body, so body has to stay in scope until the mirroring below is done.
    const std::string* value = body ? stringMember(*body, key) : nullptr;
    if (!value)
        return badRequest();
    if (!updateMemory(store, request, assignment, [&](SQLite::Statement& update) {
            update.bind(1, *value);
            return 2;
        }))
        return memoryNotFound();
    // The shape row changes only after the update has found the user's memory, so a 404 leaves the
    // shapes untouched.
    mirrorRouteChange(store, shapes, request, {{shapeColumn, *value}});
    return memoryMutationReply(store, request);
}

// A recording's notes may be its first write: the memory is made then.
Reply setNotes(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    const std::string* notes = body ? stringMember(*body, "notes") : nullptr;
    if (!notes)
        return badRequest();
    // One instant serves the new memory and its shape row, so both carry the same times.
    const std::string now = nowText();
    // The body is checked before this claim, so a malformed request does not create a memory.
    const MemoryClaim claim = store.withDatabase([&](SQLite::Database& db) {
        return claimRecordingMemory(db, request.userId, request.params.at("id"), now);
    });
    if (claim == MemoryClaim::foreign)
        return memoryNotFound();
    // A new memory has no shape row yet. It must be written in full before setText() mirrors its
    // change, which carries no column but the notes.
    if (claim == MemoryClaim::created)
        shapes.upsert(request.userId, "Transcript", recordingShapeRow(request.params.at("id"), now));
    return setText(store, shapes, request, "notes", "notes = ?", "userNotes");
}

Reply setMemoryFavorite(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    // Only a JSON boolean is accepted; 1 or "true" gives a bad request.
    if (!body || !body->contains("isFavorite") || !(*body)["isFavorite"].is_boolean())
        return badRequest();
    const bool isFavorite = (*body)["isFavorite"].get<bool>();
    if (!updateMemory(store, request, "is_favorite = ?", [&](SQLite::Statement& update) {
            update.bind(1, isFavorite ? 1 : 0);
            return 2;
        }))
        return memoryNotFound();
    mirrorRouteChange(store, shapes, request, {{"isFavorite", flag(isFavorite)}});
    return memoryMutationReply(store, request);
}

Reply setAttendees(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("attendees") || !isStringList((*body)["attendees"]))
        return badRequest();
    const ordered_json& attendees = (*body)["attendees"];
    if (!updateMemory(store, request, "attendees = ?", [&](SQLite::Statement& update) {
            update.bind(1, attendees.dump());
            return 2;
        }))
        return memoryNotFound();
    // No column is handed over for the attendees, which go to the database and back in the reply.
    mirrorRouteChange(store, shapes, request, {});
    return jsonReply(200, ordered_json{{"attendees", attendees}});
}

Reply setCapture(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    const std::string* captureType = body ? stringMember(*body, "captureType") : nullptr;
    if (!captureType || captureType->empty() || !body->contains("captureInputs")
        || !isCaptureInputs((*body)["captureInputs"]))
        return badRequest();
    // The row and the shape get this one text, so the two copies of the inputs cannot differ in
    // form.
    const std::string inputs = captureInputsText((*body)["captureInputs"]);
    if (!updateMemory(store, request, "capture_type = ?, capture_inputs = ?", [&](SQLite::Statement& update) {
            update.bind(1, *captureType);
            update.bind(2, inputs);
            return 3;
        }))
        return memoryNotFound();
    mirrorRouteChange(store, shapes, request, {{"captureType", *captureType}, {"captureInputs", inputs}});
    return jsonReply(200, ordered_json{{"success", true}});
}

// A new text note's row as the shape service first serves it.
ShapeLog::Row textNoteRow(const std::string& id, const std::string& title, const std::string& now)
{
    // These values repeat what the INSERT in createTextNote() writes, such as the status "done"
    // and the type "text-note", and must change together with it.
    return {{"id", id}, {"name", title}, {"date", now}, {"status", "done"}, {"fileExists", "false"},
        {"isDeleted", "false"}, {"isFavorite", "false"}, {"captureType", "text-note"}, {"createdAt", now},
        {"updatedAt", now}, {"deletedAt", std::nullopt}};
}

Reply createTextNote(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    const std::string* id = body ? stringMember(*body, "id") : nullptr;
    std::optional<std::string> title;
    if (!id || id->empty() || !readOptionalString(*body, "title", title))
        return badRequest();
    // It is filled only when a row is really inserted, so a repeated request does not write the
    // shape row again over later changes.
    std::optional<ShapeLog::Row> created;
    Reply reply = store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement existing(db, "SELECT user_id, title, created_at FROM memories WHERE id = ?");
        existing.bind(1, *id);
        // The client chooses the id, so the same request may arrive twice. For the same user the
        // second is answered with the stored title and time and "created" false, even if it
        // carries another title. An id held by another user is a conflict.
        if (existing.executeStep()) {
            if (existing.getColumn(0).getString() != request.userId)
                return errorReply(409, "This id is already in use", "CONFLICT");
            return jsonReply(200, ordered_json{{"id", *id}, {"title", existing.getColumn(1).getString()},
                {"createdAt", existing.getColumn(2).getString()}, {"created", false}});
        }
        const std::string now = nowText();
        const std::string noteTitle = title.value_or("Untitled note");
        SQLite::Statement insert(db,
            "INSERT INTO memories (id, user_id, type, title, status, capture_type, created_at, updated_at) "
            "VALUES (?, ?, 'textNote', ?, 'done', 'text-note', ?, ?)");
        insert.bind(1, *id);
        insert.bind(2, request.userId);
        insert.bind(3, noteTitle);
        insert.bind(4, now);
        insert.bind(5, now);
        insert.exec();
        created = textNoteRow(*id, noteTitle, now);
        return jsonReply(
            200, ordered_json{{"id", *id}, {"title", noteTitle}, {"createdAt", now}, {"created", true}});
    });
    if (created)
        shapes.upsert(request.userId, "Transcript", *created);
    return reply;
}

Reply nameTextNote(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    if (!objectBody(request))
        return badRequest();
    bool named = false;
    Reply reply = store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement row(db, "SELECT title, coalesce(notes, '') FROM memories WHERE id = ? AND user_id = ?");
        row.bind(1, request.params.at("id"));
        row.bind(2, request.userId);
        if (!row.executeStep())
            return memoryNotFound();
        // A note of nothing but spaces and line breaks counts as empty. That is an ordinary reply
        // with a reason, not an error, and the title stays.
        if (row.getColumn(1).getString().find_first_not_of(" \t\r\n") == std::string::npos) {
            return jsonReply(200, ordered_json{{"named", false}, {"title", row.getColumn(0).getString()},
                {"reason", "The note is empty."}});
        }
        // The id alone is enough here because the query above has already matched the user. Only
        // title changes, not edited_title, and so the shape's "name" is mirrored rather than the
        // "editedName" of a title the user typed.
        SQLite::Statement rename(db, "UPDATE memories SET title = ?, updated_at = ? WHERE id = ?");
        rename.bind(1, namedTitle);
        rename.bind(2, nowText());
        rename.bind(3, request.params.at("id"));
        rename.exec();
        named = true;
        return jsonReply(200, ordered_json{{"named", true}, {"title", namedTitle}});
    });
    if (named)
        mirrorRouteChange(store, shapes, request, {{"name", namedTitle}});
    return reply;
}

// Improves only the note the memory holds, answering why not with the outcome codes the program
// words: "empty", "too_long", "changed" (the text is not the saved note) and "unchanged".
Reply improveNotes(Store& store, const RouteRequest& request)
{
    const auto body = objectBody(request);
    const std::string* text = body ? stringMember(*body, "text") : nullptr;
    if (!text)
        return badRequest();
    // No value means that the memory is not the user's. Null notes are read as an empty text,
    // which keeps the two cases apart.
    const auto saved = store.withDatabase([&](SQLite::Database& db) -> std::optional<std::string> {
        SQLite::Statement row(db, "SELECT coalesce(notes, '') FROM memories WHERE id = ? AND user_id = ?");
        row.bind(1, request.params.at("id"));
        row.bind(2, request.userId);
        return row.executeStep() ? std::optional(row.getColumn(0).getString()) : std::nullopt;
    });
    if (!saved)
        return memoryNotFound();
    const auto notImproved = [](const char* reason) {
        return jsonReply(200, ordered_json{{"improved", false}, {"reason", reason}});
    };
    // The order decides the reason: a blank text is "empty" even when the saved note differs, and
    // an overlong one is "too_long" before it is compared.
    if (text->find_first_not_of(" \t\r\n") == std::string::npos)
        return notImproved("empty");
    if (text->size() > improvableNoteBytes)
        return notImproved("too_long");
    if (*text != *saved)
        return notImproved("changed");
    if (*text == improvedNotes)
        return notImproved("unchanged");
    // The improved text is only returned. The stored note keeps its old content until the client
    // saves the new one through the notes route.
    return jsonReply(200, ordered_json{{"improved", true}, {"text", improvedNotes}, {"model", writerModel}});
}

// A rebuild over a transcript the user edited needs their consent ("overwriteEdits"); it then runs as a
// job that also writes a new summary.
Reply retranscribe(Store& store, MemoryJobs& jobs, const RouteRequest& request)
{
    const auto body = objectBody(request);
    std::optional<std::string> model;
    if (!body || !body->contains("overwriteEdits") || !(*body)["overwriteEdits"].is_boolean()
        || !readOptionalString(*body, "model", model))
        return badRequest();
    const bool overwriteEdits = (*body)["overwriteEdits"].get<bool>();
    // A value returned from here is the reply that stops the request, and no value lets the
    // rebuild go on. The first column tells whether there is anything to rebuild from, be it
    // segments, raw text, a transcript or an announced recording; the second tells whether the
    // user edited the transcript.
    std::optional<Reply> refused = store.withDatabase([&](SQLite::Database& db) -> std::optional<Reply> {
        SQLite::Statement row(db,
            "SELECT output IS NOT NULL OR raw_output IS NOT NULL OR transcript IS NOT NULL OR EXISTS (SELECT 1 FROM "
            "memory_audio WHERE memory_audio.memory_id = memories.id AND kind = 'recording'), edited_output IS NOT NULL "
            "FROM memories WHERE id = ? AND user_id = ?");
        row.bind(1, request.params.at("id"));
        row.bind(2, request.userId);
        if (!row.executeStep())
            return memoryNotFound();
        // Nothing starts, which the program learns from "summaryStarted" rather than waiting on the row.
        if (row.getColumn(0).getInt() == 0)
            return jsonReply(200,
                ordered_json{{"ok", false}, {"reason", "This memory has no recording."}, {"summaryStarted", false}});
        // A memory with edits gets past this point only with "overwriteEdits" true, and the job
        // drops the edited text only when it finishes, so a failed rebuild keeps it.
        if (row.getColumn(1).getInt() != 0 && !overwriteEdits)
            return errorReply(409, "The transcript was edited. Rebuilding it replaces the edits.", "TRANSCRIPT_EDITED");
        return std::nullopt;
    });
    if (refused)
        return *refused;
    // The capture type and inputs are left unset, so the new summary uses those the memory has.
    MemoryJobs::Job job{MemoryJobs::Kind::transcript, request.userId, request.params.at("id")};
    job.overwriteEdits = overwriteEdits;
    jobs.start(std::move(job));
    return jsonReply(200, ordered_json{{"ok", true}, {"reattributed", true}, {"summaryStarted", true}});
}

// The summary is written by a job; the memory's row says "pending" before the reply.
Reply summarize(Store& store, MemoryJobs& jobs, const RouteRequest& request)
{
    const auto body = objectBody(request);
    std::optional<std::string> model;
    std::optional<std::string> captureType;
    // The missing body is tested first, since the later tests dereference it. A null "captureType"
    // counts as not given, but a null "captureInputs" is refused because it must be an object.
    if (!body || !readOptionalString(*body, "model", model) || !readOptionalString(*body, "captureType", captureType)
        || (body->contains("captureInputs") && !isCaptureInputs((*body)["captureInputs"]))
        || (body->contains("force") && !(*body)["force"].is_boolean()))
        return badRequest();
    // The owner has to be checked here, because the job's own updates select the memory by id
    // alone.
    const bool owned = store.withDatabase(
        [&](SQLite::Database& db) { return ownsMemory(db, request.userId, request.params.at("id")); });
    if (!owned)
        return memoryNotFound();
    MemoryJobs::Job job{MemoryJobs::Kind::summary, request.userId, request.params.at("id")};
    job.captureType = captureType;
    if (body->contains("captureInputs"))
        job.captureInputs = captureInputsText((*body)["captureInputs"]);
    jobs.start(std::move(job));
    return jsonReply(200, ordered_json{{"ok", true}});
}

// The storage address of an object: this server's own, signed for PUT and GET.
std::string storageURL(const UploadSigner& signer, const RouteRequest& request, const std::string& objectPath)
{
    return storageOrigin(request) + signer.signedTarget(objectPath);
}

// The expiry a signed address carries, as an internet date-time.
std::string expiryOf(const std::string& url)
{
    // The time is taken from the address itself, so the reply cannot name another expiry than the
    // one signed. The 8 below is the length of "expires=", and from_chars stops at the first
    // character that is no digit: "expires=60&" gives 1970-01-01T00:01:00.000Z. An address without
    // the parameter gives second 0.
    const auto start = url.find("expires=");
    std::int64_t seconds = 0;
    if (start != std::string::npos) {
        const char* first = url.data() + start + 8;
        std::from_chars(first, url.data() + url.size(), seconds);
    }
    return timeText(seconds, 0);
}

std::string extensionOf(const std::string& filename)
{
    const auto dot = filename.rfind('.');
    // The difference counts the dot, so at most eight characters may follow it. "take.m4a" gives
    // "m4a" and "a.tar.gz" gives "gz", while "notes." and a name without a dot give nothing.
    if (dot == std::string::npos || dot + 1 == filename.size() || filename.size() - dot > 9)
        return {};
    const std::string extension = filename.substr(dot + 1);
    // The extension becomes part of the object path, so anything but letters and digits, a slash
    // for example, drops it altogether.
    const bool plain = std::ranges::all_of(extension, [](unsigned char c) { return std::isalnum(c) != 0; });
    return plain ? extension : std::string();
}

std::string audioContentType(const std::string& extension)
{
    if (extension == "m4a" || extension == "mp4")
        return "audio/mp4";
    if (extension == "wav")
        return "audio/wav";
    if (extension == "mp3")
        return "audio/mpeg";
    return "application/octet-stream";
}

bool isSize(const ordered_json& body)
{
    const auto it = body.find("size");
    // A missing or null size is fine, as it is only announced when known. A negative number, a
    // fraction or a text is refused.
    return it == body.end() || it->is_null() || it->is_number_unsigned()
        || (it->is_number_integer() && it->get<std::int64_t>() >= 0);
}

// Hands out a signed address for the audio; the object path comes from a fresh random id, never from
// the memory id or the file name.
Reply announceAudio(Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    const auto body = objectBody(request);
    const std::string* filename = body ? stringMember(*body, "filename") : nullptr;
    const std::string* kind = body ? stringMember(*body, "kind") : nullptr;
    // The kind also ends up in the object path, so it is limited to the two known words before the
    // path is built.
    if (!filename || filename->empty() || !kind || (*kind != "recording" && *kind != "sources") || !isSize(*body))
        return badRequest();
    const std::string extension = extensionOf(*filename);
    // Sixteen random bytes are hashed and the first 24 hex digits kept, giving a path such as
    // "memory-audio/", the digits and "/recording.m4a". Each announcement thus gets its own path,
    // even for the same file.
    const std::string objectPath = "memory-audio/" + crypto::sha256Hex(crypto::randomBytes(16)).substr(0, 24) + '/'
        + *kind + (extension.empty() ? "" : "." + extension);
    const std::string contentType = audioContentType(extension);
    // Ownership and the row are handled in one database call. For a foreign memory nothing is
    // written and the upload is not announced.
    const bool owned = store.withDatabase([&](SQLite::Database& db) {
        if (!ownsMemory(db, request.userId, request.params.at("id")))
            return false;
        SQLite::Statement upsert(db,
            "INSERT OR REPLACE INTO memory_audio (memory_id, kind, object_path, content_type) VALUES (?, ?, ?, ?)");
        upsert.bind(1, request.params.at("id"));
        upsert.bind(2, *kind);
        upsert.bind(3, objectPath);
        upsert.bind(4, contentType);
        upsert.exec();
        return true;
    });
    if (!owned)
        return memoryNotFound();
    const auto size = body->find("size");
    // A null size is passed on as no size, as if the key were missing.
    announceUpload(store, objectPath, contentType,
        size != body->end() && size->is_number() ? std::optional(size->get<std::int64_t>()) : std::nullopt);
    const std::string url = storageURL(signer, request, objectPath);
    return jsonReply(200, ordered_json{{"uploadUrl", url}, {"uploadPath", objectPath}, {"contentType", contentType},
        {"expiresAt", expiryOf(url)}});
}

// Where the recording plays from, once its bytes have reached storage.
Reply memoryAudio(Store& store, const UploadSigner& signer, const RouteRequest& request)
{
    // There are three outcomes: no value for a memory that is not the user's, false for one
    // without a recording row, and true with the object path. The first is answered as a missing
    // memory, the second as missing audio.
    const auto audio = store.withDatabase([&](SQLite::Database& db) -> std::optional<std::pair<std::string, bool>> {
        if (!ownsMemory(db, request.userId, request.params.at("id")))
            return std::nullopt;
        SQLite::Statement row(db, "SELECT object_path FROM memory_audio WHERE memory_id = ? AND kind = 'recording'");
        row.bind(1, request.params.at("id"));
        if (!row.executeStep())
            return std::pair{std::string(), false};
        return std::pair{row.getColumn(0).getString(), true};
    });
    if (!audio)
        return memoryNotFound();
    // The row is written when the upload is announced, so it can exist before the bytes do. Until
    // the object is in storage the reply is the same 404 as for no recording.
    const auto object = audio->second ? store.object(audio->first) : std::nullopt;
    if (!object)
        return errorReply(404, "This memory has no audio", "NOT_FOUND");
    const std::string url = storageOrigin(request) + signer.signedReadTarget(audio->first);
    return jsonReply(200, ordered_json{{"url", url}, {"contentType", object->contentType}, {"expiresAt", expiryOf(url)}});
}

} // namespace

namespace {

// A seeded recording's transcript: the other side opens, the user answers with the memory's text.
std::string seededOutput(const SeededMemory& memory)
{
    // The transcript covers at most the first minute and is split in half between the speakers: 90
    // seconds give 0 to 30 and 30 to 60, while 40 seconds give 0 to 20 and 20 to 40. An unknown
    // duration counts as 60.
    const double end = std::min<double>(60, static_cast<double>(memory.durationSeconds.value_or(60)));
    return ordered_json::array({{{"speaker", "sys"}, {"startSeconds", 0}, {"endSeconds", end / 2},
                                    {"text", "Let us go through " + memory.title + "."}},
        {{"speaker", "mic"}, {"startSeconds", end / 2}, {"endSeconds", end}, {"text", memory.text}}})
        .dump();
}

// A seeded recording's meeting JSON: its own (a calendar link) with minutes of its text.
std::string seededMeeting(const SeededMemory& memory)
{
    auto meeting = memory.meeting ? ordered_json::parse(*memory.meeting, nullptr, false) : ordered_json::object();
    // Unreadable or other JSON is replaced by an empty object, so that setting the minutes below
    // works. A given calendar link stays beside them.
    if (!meeting.is_object())
        meeting = ordered_json::object();
    meeting["minutes"] = {{"title", memory.title}, {"summary", memory.text}, {"mainPoints", {memory.text}},
        {"actionItems", {"Share the notes with everyone who was there"}}, {"sentiment", "neutral"}};
    return meeting.dump();
}

} // namespace

void storeSeededMemories(Store& store, const std::string& userId, const std::vector<SeededMemory>& memories)
{
    store.withDatabase([&](SQLite::Database& db) {
        // Seeding may come before addMemoryRoutes(), so the tables are ensured here as well.
        ensureMemoryTables(db);
        SQLite::Transaction transaction(db);
        // Ids that are already stored are skipped, so seeding the same data again keeps what the
        // user has changed since.
        SQLite::Statement insert(db,
            "INSERT OR IGNORE INTO memories (id, user_id, type, title, status, notes, is_favorite, capture_type, "
            "duration_seconds, summary, created_at, updated_at, deleted_at, meeting, is_undated, output) "
            "VALUES (?, ?, ?, ?, 'done', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        for (const SeededMemory& memory : memories) {
            // This decides where the text goes: a note keeps it in notes with an empty summary,
            // and a recording gets it as summary, minutes and transcript instead, with notes left
            // null.
            const bool isNote = memory.captureType == "text-note";
            insert.bind(1, memory.id);
            insert.bind(2, userId);
            insert.bind(3, isNote ? "textNote" : "meeting");
            insert.bind(4, memory.title);
            bindOptional(insert, 5, isNote ? std::optional(memory.text) : std::nullopt);
            insert.bind(6, memory.isFavorite ? 1 : 0);
            insert.bind(7, memory.captureType);
            // A bind without a value stores null. It has to be done explicitly, because the
            // statement is reused and would otherwise keep the duration of the previous memory.
            if (memory.durationSeconds && !isNote)
                insert.bind(8, *memory.durationSeconds);
            else
                insert.bind(8);
            insert.bind(9, isNote ? std::string("{}") : ordered_json{{"text", memory.text}}.dump());
            insert.bind(10, memory.createdAt);
            insert.bind(11, memory.createdAt);
            bindOptional(insert, 12, memory.deletedAt);
            bindOptional(insert, 13, isNote ? memory.meeting : std::optional(seededMeeting(memory)));
            insert.bind(14, memory.undated ? 1 : 0);
            bindOptional(insert, 15, isNote ? std::nullopt : std::optional(seededOutput(memory)));
            insert.exec();
            // SQLite refuses new values on a statement that has run and was not reset, so the next
            // round depends on this.
            insert.reset();
        }
        // All memories go in together; an exception before this line leaves none of them behind.
        transaction.commit();
    });
}

void giveSeededMeetingsAudio(Store& store, const std::string& userId)
{
    static const std::string objectPath = "memory-audio/seed/recording.wav";
    // One stored object serves all these meetings, so it is written once and found again on later
    // calls.
    if (!store.object(objectPath))
        store.putObject(objectPath, "audio/wav", speechTone());
    store.withDatabase([&](SQLite::Database& db) {
        // The rows come from the memories present now, so this has to run after
        // storeSeededMemories(). It covers every memory of the type 'meeting' the user has, and
        // text notes get no audio.
        SQLite::Statement insert(db,
            "INSERT OR IGNORE INTO memory_audio (memory_id, kind, object_path, content_type) "
            "SELECT id, 'recording', ?, 'audio/wav' FROM memories WHERE user_id = ? AND type = 'meeting'");
        insert.bind(1, objectPath);
        insert.bind(2, userId);
        insert.exec();
    });
}

nlohmann::ordered_json newestMemoryItems(Store& store, const std::string& userId, std::int64_t limit)
{
    return store.withDatabase([&](SQLite::Database& db) {
        // The order is by last change, so an edited old memory comes to the front, whereas
        // listMemories() goes by creation and puts the undated last.
        SQLite::Statement rows(db,
            "SELECT * FROM memories WHERE user_id = ? AND deleted_at IS NULL ORDER BY updated_at DESC, id LIMIT ?");
        rows.bind(1, userId);
        rows.bind(2, limit);
        ordered_json items = ordered_json::array();
        while (rows.executeStep())
            items.push_back(itemJSON(rows));
        return items;
    });
}

void addMemoryRoutes(Router& router, Store& store, const UploadSigner& signer, ShapeLog& shapes, MemoryJobs& jobs)
{
    // The tables must exist before the first request, as the handlers query them without creating
    // them. The handlers keep references, so the store, signer, shapes and jobs have to outlive
    // the router.
    store.withDatabase([](SQLite::Database& db) { ensureMemoryTables(db); });
    // Fixed segments first: "search" and "text-notes" are no memory ids.
    router.add("GET", prefix, true, [&store](const RouteRequest& request) { return listMemories(store, request); });
    router.add("GET", std::string(prefix) + "/search", true,
        [&store](const RouteRequest& request) { return searchMemories(store, request); });
    router.add("POST", std::string(prefix) + "/text-notes", true,
        [&store, &shapes](const RouteRequest& request) { return createTextNote(store, shapes, request); });
    router.add("GET", memoryPath(), true, [&store](const RouteRequest& request) { return memoryDetail(store, request); });
    router.add("GET", memoryPath("/audio"), true,
        [&store, &signer](const RouteRequest& request) { return memoryAudio(store, signer, request); });
    router.add("POST", memoryPath("/audio"), true,
        [&store, &signer](const RouteRequest& request) { return announceAudio(store, signer, request); });
    router.add("PUT", memoryPath("/notes"), true,
        [&store, &shapes](const RouteRequest& request) { return setNotes(store, shapes, request); });
    router.add("PUT", memoryPath("/title"), true,
        [&store, &shapes](const RouteRequest& request) {
            // Both columns take the one bound value. SQLite numbers the plain parameters that
            // follow from 2, which matches the 2 that setText() returns. The edited title is the
            // one finishJob() prefers for new minutes.
            return setText(store, shapes, request, "title", "title = ?1, edited_title = ?1", "editedName");
        });
    router.add("PUT", memoryPath("/attendees"), true,
        [&store, &shapes](const RouteRequest& request) { return setAttendees(store, shapes, request); });
    router.add("PUT", memoryPath("/favorite"), true,
        [&store, &shapes](const RouteRequest& request) { return setMemoryFavorite(store, shapes, request); });
    router.add("PUT", memoryPath("/capture"), true,
        [&store, &shapes](const RouteRequest& request) { return setCapture(store, shapes, request); });
    router.add("POST", memoryPath("/name"), true,
        [&store, &shapes](const RouteRequest& request) { return nameTextNote(store, shapes, request); });
    router.add("POST", memoryPath("/improve-notes"), true,
        [&store](const RouteRequest& request) { return improveNotes(store, request); });
    router.add("POST", memoryPath("/retranscribe"), true,
        [&store, &jobs](const RouteRequest& request) { return retranscribe(store, jobs, request); });
    router.add("POST", memoryPath("/summarize"), true,
        [&store, &jobs](const RouteRequest& request) { return summarize(store, jobs, request); });
}

} // namespace keldra::devserver
