/*
 * Keeps memories in SQLite and turns them into the text-valued rows the shape service holds. Setup
 * creates the tables, adds missing columns and seeds an empty table, in that order. The full
 * listing and the mirroring of a single change both take their detail columns from
 * memoryDetailColumns, so a memory gets the same detailVersion either way. mirrorMemoryChange
 * reads the memory back from the table, so a caller has to store a change before mirroring it. Two
 * formatters produce caption lines and capture inputs as text.
 */
#include "devserver/MemoryRows.h"

#include "devserver/DetailVersion.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// JSON is kept as text: attendees, capture_inputs, summary and tags default to an empty array or
// object, so a row that leaves them out still parses. `type` and `capture_type` spell a text note
// differently ("textNote" and "text-note"), and memoryShapeRows compares `type`. memory_audio
// holds at most one object per memory and kind; SQLite carries out its cascade only where foreign
// keys are enforced on the connection.
constexpr const char* memorySchema = R"sql(
CREATE TABLE IF NOT EXISTS memories (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    type TEXT NOT NULL,
    title TEXT NOT NULL,
    status TEXT NOT NULL,
    notes TEXT,
    attendees TEXT NOT NULL DEFAULT '[]',
    is_favorite INTEGER NOT NULL DEFAULT 0,
    capture_type TEXT,
    capture_inputs TEXT NOT NULL DEFAULT '{}',
    duration_seconds INTEGER,
    summary TEXT NOT NULL DEFAULT '{}',
    transcript TEXT,
    tags TEXT NOT NULL DEFAULT '[]',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL,
    workspace_id TEXT,
    deleted_at TEXT,
    meeting TEXT,
    is_undated INTEGER NOT NULL DEFAULT 0,
    edited_title TEXT,
    raw_output TEXT,
    edited_output TEXT,
    output TEXT,
    data TEXT,
    processing_status TEXT NOT NULL DEFAULT 'completed',
    progress TEXT,
    file TEXT
);
CREATE TABLE IF NOT EXISTS memory_audio (
    memory_id TEXT NOT NULL REFERENCES memories(id) ON DELETE CASCADE,
    kind TEXT NOT NULL,
    object_path TEXT NOT NULL,
    content_type TEXT NOT NULL,
    PRIMARY KEY (memory_id, kind)
);
)sql";

// The demo meeting: six lines over both speakers ("sys" is the other side, "mic" the user), the
// transcript as first written and as the user corrected it, minutes written with the meeting pack,
// participants and a link to the calendar event it was recorded in.
constexpr const char* memorySeed = R"sql(
INSERT INTO memories (id, user_id, type, title, status, notes, attendees, is_favorite, capture_type,
    capture_inputs, duration_seconds, summary, transcript, tags, created_at, updated_at, meeting, raw_output,
    edited_output, output) VALUES
    ('mem-demo-1', 'demo-user', 'meeting', 'Planning sync', 'done',
     'Bring the Q1 numbers.', '["You","Dana Reyes <dana@example.com>","Sam Lee"]', 0,
     'meeting-notes', '{}', 1820,
     '{"text":"Budget review moved to Thursday; the slides are due Wednesday.","mainPoints":["The budget review moves to Thursday","The slides cover the Q1 numbers and the hiring plan"],"actionItems":["Draft the budget slides","Send Dana the agenda","Book a room for Thursday"],"followUp":["Confirm the room with Sam"],"sentiment":"positive","templateFields":{"decisions":["The review is on Thursday, in person"],"discussion":["Whether to meet in person or on video"],"openQuestions":["Does finance need the slides before Wednesday?"]}}',
     NULL, '["planning"]', '2025-01-03T10:00:00.000Z', '2025-01-03T10:31:00.000Z',
     '{"title":"Planning sync","minutes":{"title":"Planning sync","summary":"Budget review moved to Thursday; the slides are due Wednesday.","mainPoints":["The budget review moves to Thursday","The slides cover the Q1 numbers and the hiring plan"],"actionItems":["Draft the budget slides","Send Dana the agenda","Book a room for Thursday"],"followUp":["Confirm the room with Sam"],"sentiment":"positive","decisions":["The review is on Thursday, in person"],"discussion":["Whether to meet in person or on video"],"openQuestions":["Does finance need the slides before Wednesday?"]},"summaryPack":{"id":"meeting-notes","version":1,"inputs":{}},"calendarLink":{"event":{"providerId":"google-demo","calendarId":"primary","eventId":"ev-planning-sync","source":"user","snapshot":{"title":"Planning sync","scheduledStart":"2025-01-03T10:00:00Z","scheduledEnd":"2025-01-03T10:30:00Z","url":"https://calendar.example.com/event/ev-planning-sync","invitees":[{"name":"Dana Reyes","email":"dana@example.com","rsvp":"accepted"},{"name":"Demo User","email":"demo@keldra.local","rsvp":"accepted","self":true}]}},"suggestions":[]}}',
     '["[00:00:00.000 --> 00:00:06.500] Can we move the budget review to Thursday?","[00:00:06.500 --> 00:00:12.000] Yes, and I will draft the slides by Wednesday.","[00:00:12.000 --> 00:00:19.250] Great. Please include the Q1 numbers and the hiring plan.","[00:00:19.250 --> 00:00:26.000] Will do. Should we book a room, or keep it on video?","[00:00:26.000 --> 00:00:31.500] Book a room for Thursday; Sam joins in person.","[00:00:31.500 --> 00:00:36.000] Okay. I will send the agenda to Dana today."]',
     '["[00:00:00.000 --> 00:00:06.500] Can we move the budget review to Thursday?","[00:00:06.500 --> 00:00:12.000] Yes, and I will draft the slides by Wednesday.","[00:00:12.000 --> 00:00:19.250] Great. Please include the Q1 numbers and the new hiring plan.","[00:00:19.250 --> 00:00:26.000] Will do. Should we book a room, or keep it on video?","[00:00:26.000 --> 00:00:31.500] Book a room for Thursday; Sam joins in person.","[00:00:31.500 --> 00:00:36.000] Okay. I will send the agenda to Dana today."]',
     '[{"speaker":"sys","startSeconds":0.0,"endSeconds":6.5,"text":"Can we move the budget review to Thursday?"},{"speaker":"mic","startSeconds":6.5,"endSeconds":12.0,"text":"Yes, and I will draft the slides by Wednesday."},{"speaker":"sys","startSeconds":12.0,"endSeconds":19.25,"text":"Great. Please include the Q1 numbers and the new hiring plan."},{"speaker":"mic","startSeconds":19.25,"endSeconds":26.0,"text":"Will do. Should we book a room, or keep it on video?"},{"speaker":"sys","startSeconds":26.0,"endSeconds":31.5,"text":"Book a room for Thursday; Sam joins in person."},{"speaker":"mic","startSeconds":31.5,"endSeconds":36.0,"text":"Okay. I will send the agenda to Dana today."}]'),
    ('mem-demo-2', 'demo-user', 'textNote', 'Launch ideas', 'done',
     'Three options for the announcement post.', '[]', 1, 'text-note', '{}', NULL, '{}', NULL, '[]',
     '2025-01-08T17:40:00.000Z', '2025-01-08T17:45:00.000Z', NULL, NULL, NULL, NULL);
)sql";

// Columns that later versions added: a data folder made by an older build gains them.
constexpr std::array<std::pair<const char*, const char*>, 12> addedColumns{{{"workspace_id", "TEXT"},
    {"deleted_at", "TEXT"}, {"meeting", "TEXT"}, {"is_undated", "INTEGER NOT NULL DEFAULT 0"},
    {"edited_title", "TEXT"}, {"raw_output", "TEXT"}, {"edited_output", "TEXT"}, {"output", "TEXT"},
    {"data", "TEXT"}, {"processing_status", "TEXT NOT NULL DEFAULT 'completed'"}, {"progress", "TEXT"},
    {"file", "TEXT"}}};

// CREATE TABLE IF NOT EXISTS leaves an existing table as it is, so a column added to the schema
// reaches an older data folder only through addedColumns. A NOT NULL column in that list needs a
// default other than NULL, because SQLite refuses to add one without it.
void addMissingMemoryColumns(SQLite::Database& db)
{
    for (const auto& [column, declaration] : addedColumns) {
        // Looking the column up first makes the step repeatable: ALTER TABLE fails on a name the
        // table already has.
        SQLite::Statement exists(db, "SELECT 1 FROM pragma_table_info('memories') WHERE name = ?");
        exists.bind(1, column);
        if (!exists.executeStep())
            db.exec(std::string("ALTER TABLE memories ADD COLUMN ") + column + ' ' + declaration);
    }
}

// The meeting JSON the shape serves: the stored one with the memory's participants, which are kept
// on their own.
std::optional<std::string> servedMeeting(const SQLite::Column& meeting, const SQLite::Column& attendees)
{
    // The parse reports bad text as a discarded value instead of throwing, so attendees that are
    // no JSON count as no participants.
    const auto people = ordered_json::parse(attendees.getString(), nullptr, false);
    const bool hasPeople = people.is_array() && !people.empty();
    if (meeting.isNull() && !hasPeople)
        return std::nullopt;
    // With participants but no stored meeting the result is a new object, such as
    // {"attendees":["You"]}.
    auto served = meeting.isNull() ? ordered_json::object() : ordered_json::parse(meeting.getString(), nullptr, false);
    // Stored text that is no JSON object goes out unchanged, without participants. A NULL meeting
    // never gets here, since it became an object above.
    if (!served.is_object())
        return meeting.getString();
    // The attendees column decides: an "attendees" member inside the stored meeting is replaced,
    // or removed when the column lists nobody.
    if (hasPeople)
        served["attendees"] = people;
    else
        served.erase("attendees");
    return served.dump();
}

// "HH:MM:SS.mmm"; a time that is no finite, non-negative number counts as 0.
std::string captionTime(const ordered_json& seconds)
{
    const double value = seconds.is_number() ? seconds.get<double>() : 0.0;
    // Rounding to whole milliseconds comes before the split, so a carry reaches the higher fields:
    // 59.9996 gives 60000 ms and "00:01:00.000", while 19.25 gives "00:00:19.250". A time of
    // 360000 seconds (100 hours) or more counts as 0 too, which bounds the digits.
    const auto millis = std::isfinite(value) && value > 0 && value < 360000 ? std::llround(value * 1000) : 0LL;
    char text[48];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", millis / 3600000, millis / 60000 % 60,
        millis / 1000 % 60, millis % 1000);
    return text;
}

// Shape rows hold text, so a flag is written as a word; the workspace route turns such a "true"
// back into a boolean.
std::string flagText(bool value)
{
    return value ? "true" : "false";
}

// The text of the summary's "text" member; none when it has none.
std::optional<std::string> summaryText(const SQLite::Column& column)
{
    // The column's default "{}" has no "text" member, so a memory without a summary gets no value
    // rather than an empty text.
    const auto summary = ordered_json::parse(column.getString(), nullptr, false);
    if (!summary.is_object() || !summary.contains("text") || !summary["text"].is_string())
        return std::nullopt;
    return summary["text"].get<std::string>();
}

} // namespace

void ensureMemoryTables(SQLite::Database& db)
{
    db.exec(memorySchema);
    // The columns have to be there before the seed runs, because it fills raw_output and others
    // that an older, empty table may lack.
    addMissingMemoryColumns(db);
    // The count takes in rows with deleted_at set, so the demo memories come back only when the
    // table holds no row at all.
    if (db.execAndGet("SELECT COUNT(*) FROM memories").getInt64() == 0)
        db.exec(memorySeed);
}

ShapeLog::Row memoryDetailColumns(SQLite::Database& db, const std::string& memoryId)
{
    SQLite::Statement row(db,
        "SELECT raw_output, edited_output, output, meeting, attendees, data, notes, file FROM memories WHERE id = ?");
    row.bind(1, memoryId);
    if (!row.executeStep())
        return {};
    // The list order differs from the SELECT order (file is column 7 there but fifth here), so
    // check each index against the query when adding a column. The fingerprint is computed from
    // this list, before detailVersion joins the row.
    const std::vector<DetailColumn> columns{{"rawOutput", optionalText(row.getColumn(0))},
        {"editedOutput", optionalText(row.getColumn(1))}, {"output", optionalText(row.getColumn(2))},
        {"meeting", servedMeeting(row.getColumn(3), row.getColumn(4))}, {"file", optionalText(row.getColumn(7))},
        {"data", optionalText(row.getColumn(5))}, {"userNotes", optionalText(row.getColumn(6))}};
    ShapeLog::Row served(columns.begin(), columns.end());
    // A row without any detail names no version: the program would take it for a detail still to come.
    const bool hasDetail = std::any_of(columns.begin(), columns.end(), [](const DetailColumn& c) { return c.second; });
    // A present but empty text counts as detail. The key is in the row either way, so a change
    // that clears the last detail also passes on that there is no version.
    served["detailVersion"] = hasDetail ? std::optional(detailVersion(columns)) : std::nullopt;
    return served;
}

// The table wins over the caller: detail columns read here overwrite entries of the same name in
// `changes`, and so do updatedAt and id. For a memory the table lacks, just the caller's changes
// and the id are passed on. The shape log is updated after withDatabase has returned, not inside
// its callback.
void mirrorMemoryChange(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& memoryId,
    ShapeLog::Row changes)
{
    store.withDatabase([&](SQLite::Database& db) {
        for (auto& [column, value] : memoryDetailColumns(db, memoryId))
            changes[column] = std::move(value);
        SQLite::Statement query(db, "SELECT updated_at FROM memories WHERE id = ?");
        query.bind(1, memoryId);
        if (query.executeStep())
            changes["updatedAt"] = query.getColumn(0).getString();
    });
    changes["id"] = memoryId;
    shapes.update(userId, "Transcript", changes);
}

// {"speaker":"mic","startSeconds":6.5,"endSeconds":12.0,"text":"Yes"} becomes "[00:00:06.500 -->
// 00:00:12.000] Yes"; the speaker is dropped. A missing time counts as 0 and a missing text as
// empty. Entries that are no objects are skipped, so there can be fewer lines than segments, and
// an empty list gives "[]".
std::string captionLines(const ordered_json& segments)
{
    ordered_json lines = ordered_json::array();
    for (const auto& segment : segments) {
        if (!segment.is_object())
            continue;
        lines.push_back("[" + captionTime(segment.value("startSeconds", ordered_json())) + " --> "
            + captionTime(segment.value("endSeconds", ordered_json())) + "] " + segment.value("text", ""));
    }
    return lines.dump();
}

std::string captureInputsText(const ordered_json& inputs)
{
    // nlohmann's plain json keeps object members sorted.
    const std::string sorted = nlohmann::json::parse(inputs.dump()).dump();
    std::string escaped;
    escaped.reserve(sorted.size());
    // dump() leaves "/" bare, and JSON has no "/" outside its strings, so a backslash before each
    // one keeps the value the same: {"b":"x/y","a":1} ends as {"a":1,"b":"x\/y"}.
    for (const char c : sorted) {
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

// Memories with deleted_at set are listed as well: the time shows in deletedAt while isDeleted
// stays "false". Sorting by id after created_at gives memories of the same moment a fixed order.
std::vector<ShapeLog::Row> memoryShapeRows(Store& store, const std::string& userId)
{
    return store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db,
            "SELECT id, type, title, edited_title, status, is_favorite, capture_type, capture_inputs, "
            "duration_seconds, summary, created_at, updated_at, workspace_id, deleted_at, is_undated, "
            "processing_status, progress FROM memories WHERE user_id = ? ORDER BY created_at, id");
        query.bind(1, userId);
        std::vector<ShapeLog::Row> rows;
        while (query.executeStep()) {
            const std::string createdAt = query.getColumn(10).getString();
            const bool undated = query.getColumn(14).getInt() != 0;
            // An undated memory loses only "date"; createdAt still carries its time. "fileExists"
            // follows from the type alone, without a look into memory_audio.
            ShapeLog::Row row{{"id", query.getColumn(0).getString()}, {"name", query.getColumn(2).getString()},
                {"editedName", optionalText(query.getColumn(3))},
                {"date", undated ? std::nullopt : std::optional(createdAt)}, {"status", query.getColumn(4).getString()},
                {"summary", summaryText(query.getColumn(9))}, {"duration", optionalText(query.getColumn(8))},
                {"fileExists", flagText(query.getColumn(1).getString() != "textNote")}, {"isDeleted", "false"},
                {"isFavorite", flagText(query.getColumn(5).getInt() != 0)},
                {"captureType", optionalText(query.getColumn(6))}, {"captureInputs", query.getColumn(7).getString()},
                {"workspaceId", optionalText(query.getColumn(12))},
                {"processingStatus", query.getColumn(15).getString()}, {"progress", optionalText(query.getColumn(16))},
                {"createdAt", createdAt}, {"updatedAt", query.getColumn(11).getString()},
                {"deletedAt", optionalText(query.getColumn(13))}};
            rows.push_back(std::move(row));
        }
        // Details are added once the listing has been read to its end, with further queries for
        // each memory. merge() keeps an entry the row already has, so the names above must stay
        // distinct from the detail columns.
        for (ShapeLog::Row& row : rows)
            row.merge(memoryDetailColumns(db, *row.at("id")));
        return rows;
    });
}

} // namespace keldra::devserver
