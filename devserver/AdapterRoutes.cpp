/*
 * Serves reads and partial edits of single items, and lists and retries pipeline jobs, over tables
 * that it creates and seeds in the shared store. An item request picks its SQL by kind:
 * transcripts go to the memories table, the other kinds to adapter_items. An edit is written to
 * the database first and then sent to the shape log, so that both show the same values. The
 * handlers expect the tables to exist, which is why addAdapterRoutes creates them before it adds a
 * route; addAdapterItems creates them too and can therefore run earlier.
 */
#include "devserver/AdapterRoutes.h"

#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// The keys start with user_id, so two users can hold the same id, and adapter_items adds the kind,
// so a task and an asset can share one too. The REAL type of progress is only an affinity in
// SQLite: text that does not read as a number is stored as text.
constexpr const char* adapterSchema = R"sql(
CREATE TABLE IF NOT EXISTS adapter_items (
    user_id TEXT NOT NULL,
    kind TEXT NOT NULL,
    id TEXT NOT NULL,
    title TEXT NOT NULL,
    workspace_id TEXT,
    is_favorite INTEGER NOT NULL DEFAULT 0,
    deleted_at TEXT,
    PRIMARY KEY (user_id, kind, id)
);
CREATE TABLE IF NOT EXISTS pipeline_jobs (
    user_id TEXT NOT NULL,
    id TEXT NOT NULL,
    type TEXT NOT NULL,
    title TEXT,
    status TEXT NOT NULL,
    memory_id TEXT,
    progress REAL,
    error TEXT,
    date TEXT NOT NULL,
    source TEXT NOT NULL,
    capture_type TEXT,
    PRIMARY KEY (user_id, id)
);
)sql";

// The adapter's own items; memories are the memory routes' ("transcript" edits their rows).
constexpr const char* seedItems = R"sql(
INSERT INTO adapter_items (user_id, kind, id, title, workspace_id, is_favorite, deleted_at) VALUES
    ('demo-user', 'task', 'task-demo-1', 'Draft the budget slides', NULL, 0, NULL),
    ('demo-user', 'task', 'task-demo-2', 'Redesign the checkout', NULL, 0, NULL),
    ('demo-user', 'conversation', 'conv-demo-1', 'Ideas for the launch', NULL, 0, NULL),
    ('demo-user', 'asset', 'asset-demo-email', 'Reply to Dana about the budget review', NULL, 0, NULL),
    ('demo-user', 'asset', 'asset-demo-brief', 'Quarterly budget brief', NULL, 1, NULL),
    ('demo-user', 'asset', 'asset-demo-design', 'Checkout redesign', NULL, 0, NULL),
    ('demo-user', 'asset', 'asset-demo-notes', 'Office move checklist', NULL, 0, NULL);
)sql";

// The rows give jobJSON its special cases: job-demo-6 has the text 'half' as its progress and the
// last row has an empty id. The dates are out of order on purpose of the listing's sort, which
// returns demo jobs 5, 4, 3, 2, 1, 6 and then the unnamed one.
constexpr const char* seedJobs = R"sql(
INSERT INTO pipeline_jobs (user_id, id, type, title, status, memory_id, progress, error, date, source, capture_type) VALUES
    ('demo-user', 'job-demo-1', 'transcription', 'Planning sync', 'completed', 'mem-demo-1', 1.0, NULL,
     '2025-01-03T10:05:00.000Z', 'mac', 'meeting'),
    ('demo-user', 'job-demo-2', 'summary', 'Launch ideas', 'processing', 'mem-demo-2', 0.4, NULL,
     '2025-01-04T15:20:00.000Z', 'mac', 'meeting'),
    ('demo-user', 'job-demo-3', 'transcription', 'Voice note', 'failed', NULL, NULL, 'The audio could not be read.',
     '2025-01-05T08:00:00.000Z', 'iphone', 'voice_note'),
    ('demo-user', 'job-demo-4', 'indexing', NULL, 'queued', NULL, NULL, NULL,
     '2025-01-06T12:30:00.000Z', 'email', NULL),
    ('demo-user', 'job-demo-5', 'summary', 'Hiring review', 'running', NULL, 0.65, NULL,
     '2025-01-07T09:00:00.000Z', 'mac', 'meeting'),
    ('demo-user', 'job-demo-6', 'transcription', 'Team standup', 'running', NULL, 'half', NULL,
     '2025-01-02T09:00:00.000Z', 'mac', 'meeting'),
    ('demo-user', '', 'indexing', 'Unnamed job', 'completed', NULL, NULL, NULL,
     '2024-12-01T09:00:00.000Z', 'email', NULL);
)sql";

constexpr std::int64_t defaultJobLimit = 20;
constexpr std::int64_t maxJobLimit = 100;

// The adapter's kinds and the shape tables that serve them.
const std::map<std::string, std::string> adapterKinds{
    {"transcript", "Transcript"}, {"task", "Task"}, {"conversation", "Conversation"}, {"asset", "Asset"}};

// A table name cannot be a bound parameter, so it is joined into the SQL; pass only fixed names,
// as ensureAdapterTables does.
bool isEmpty(SQLite::Database& db, const char* table)
{
    return db.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt64() == 0;
}

// The schema must run before the counts, which would fail on a missing table. Seeding depends on
// emptiness alone, so edits to existing rows survive a restart, and a second call changes nothing.
// The memories table is not created here, though the transcript statements need it.
void ensureAdapterTables(SQLite::Database& db)
{
    db.exec(adapterSchema);
    if (isEmpty(db, "adapter_items"))
        db.exec(seedItems);
    if (isEmpty(db, "pipeline_jobs"))
        db.exec(seedJobs);
}

// Writes an explicit null for a NULL column, so the key is present either way; jobJSON instead
// leaves such keys out.
void putText(ordered_json& object, const char* key, const SQLite::Column& column)
{
    object[key] = column.isNull() ? ordered_json(nullptr) : ordered_json(column.getString());
}

// The members of "fields" that the adapter knows; each present one is set, a null workspace
// clears it. Unknown members are ignored.
struct FieldChanges {
    // Tells a workspace sent as null, which clears the column, from one not sent at all;
    // workspaceId is empty in both cases.
    bool changesWorkspace = false;
    std::optional<std::string> workspaceId;
    std::optional<bool> isFavorite;
    // Can only be set: parseFields refuses null, so this route has no way to clear a deletion
    // time.
    std::optional<std::string> deletedAt;

    bool any() const { return changesWorkspace || isFavorite || deletedAt; }

    // The changed columns of the item's shape row.
    ShapeLog::Row shapeColumns() const
    {
        // Shape values are text, so the flag becomes "true" or "false", the spelling
        // addAdapterItems compares with. A cleared workspace stays in the row as an entry without
        // a value, unlike an unchanged one, which has no entry.
        ShapeLog::Row row;
        if (changesWorkspace)
            row["workspaceId"] = workspaceId;
        if (isFavorite)
            row["isFavorite"] = *isFavorite ? "true" : "false";
        if (deletedAt)
            row["deletedAt"] = *deletedAt;
        return row;
    }
};

std::optional<FieldChanges> parseFields(const std::string& body)
{
    // With exceptions turned off, malformed JSON gives a discarded value, which is not an object
    // and so ends in the same empty result as a missing "fields".
    const auto json = ordered_json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("fields") || !json["fields"].is_object())
        return std::nullopt;
    // One known member of the wrong type rejects the whole body before anything is written. For
    // example, isFavorite true together with an empty deletedAt changes neither.
    const ordered_json& fields = json["fields"];
    FieldChanges changes;
    if (fields.contains("workspaceId")) {
        const ordered_json& workspace = fields["workspaceId"];
        if (!workspace.is_null() && !workspace.is_string())
            return std::nullopt;
        changes.changesWorkspace = true;
        if (workspace.is_string())
            changes.workspaceId = workspace.get<std::string>();
    }
    if (fields.contains("isFavorite")) {
        if (!fields["isFavorite"].is_boolean())
            return std::nullopt;
        changes.isFavorite = fields["isFavorite"].get<bool>();
    }
    if (fields.contains("deletedAt")) {
        // The type test must come first, because get_ref throws when the value is not a string.
        if (!fields["deletedAt"].is_string() || fields["deletedAt"].get_ref<const std::string&>().empty())
            return std::nullopt;
        changes.deletedAt = fields["deletedAt"].get<std::string>();
    }
    return changes;
}

// The fixed statements that read and change one kind's items. Each binds ?1 user, ?2 kind, ?3 id
// and, for a change, ?4 the value.
struct ItemStatements {
    // The two constants below fill these members by position, so a statement added or moved here
    // must be added or moved in both.
    const char* exists;
    const char* read; // id, title, workspace id, favourite, deletion time
    const char* setWorkspace;
    const char* setFavorite;
    const char* setDeletedAt;
};

constexpr ItemStatements adapterItemStatements{
    "SELECT 1 FROM adapter_items WHERE user_id = ?1 AND kind = ?2 AND id = ?3",
    "SELECT id, title, workspace_id, is_favorite, deleted_at FROM adapter_items "
    "WHERE user_id = ?1 AND kind = ?2 AND id = ?3",
    "UPDATE adapter_items SET workspace_id = ?4 WHERE user_id = ?1 AND kind = ?2 AND id = ?3",
    "UPDATE adapter_items SET is_favorite = ?4 WHERE user_id = ?1 AND kind = ?2 AND id = ?3",
    "UPDATE adapter_items SET deleted_at = ?4 WHERE user_id = ?1 AND kind = ?2 AND id = ?3",
};

// A transcript is a memory of the memory routes: one row serves both, so every listed memory takes
// the adapter's edits. ?2 is bound and unused.
constexpr ItemStatements memoryStatements{
    "SELECT 1 FROM memories WHERE user_id = ?1 AND id = ?3",
    "SELECT id, title, workspace_id, is_favorite, deleted_at FROM memories WHERE user_id = ?1 AND id = ?3",
    "UPDATE memories SET workspace_id = ?4, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
    "WHERE user_id = ?1 AND id = ?3",
    "UPDATE memories SET is_favorite = ?4, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
    "WHERE user_id = ?1 AND id = ?3",
    "UPDATE memories SET deleted_at = ?4, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', 'now') "
    "WHERE user_id = ?1 AND id = ?3",
};

// Every kind other than "transcript" gets the adapter_items statements, even an unknown one, so
// callers check adapterKinds before they use the result.
const ItemStatements& statementsFor(const std::string& kind)
{
    return kind == "transcript" ? memoryStatements : adapterItemStatements;
}

// Binds the three values that all item statements share and leaves ?4 to the caller. Binding 2
// works for the memory statements as well, since SQLite counts parameters up to the highest number
// used, here at least ?3. The at() calls rely on route patterns that name both {kind} and {id}.
SQLite::Statement itemStatement(SQLite::Database& db, const char* sql, const RouteRequest& request)
{
    SQLite::Statement statement(db, sql);
    statement.bind(1, request.userId);
    statement.bind(2, request.params.at("kind"));
    statement.bind(3, request.params.at("id"));
    return statement;
}

// changeItem asks this first because an UPDATE that matches no row succeeds without a sign, and a
// missing item has to become a 404.
bool itemExists(SQLite::Database& db, const RouteRequest& request)
{
    SQLite::Statement query = itemStatement(db, statementsFor(request.params.at("kind")).exists, request);
    return query.executeStep();
}

// Runs one UPDATE for each field that was sent, so a column the client left out keeps its value.
// For a transcript each of them also renews updated_at.
void applyChanges(SQLite::Database& db, const RouteRequest& request, const FieldChanges& changes)
{
    const ItemStatements& statements = statementsFor(request.params.at("kind"));
    if (changes.changesWorkspace) {
        SQLite::Statement update = itemStatement(db, statements.setWorkspace, request);
        bindOptional(update, 4, changes.workspaceId);
        update.exec();
    }
    if (changes.isFavorite) {
        SQLite::Statement update = itemStatement(db, statements.setFavorite, request);
        update.bind(4, *changes.isFavorite ? 1 : 0);
        update.exec();
    }
    if (changes.deletedAt) {
        SQLite::Statement update = itemStatement(db, statements.setDeletedAt, request);
        update.bind(4, *changes.deletedAt);
        update.exec();
    }
}

// A change that names no known field applies nothing and says so.
Reply changeItem(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    // The checks run in a fixed order: unknown kind 404, unreadable fields 400, missing item 404.
    // A bad body sent for an item that does not exist is therefore answered with 400.
    const std::string& kind = request.params.at("kind");
    const std::string& id = request.params.at("id");
    const auto table = adapterKinds.find(kind);
    if (table == adapterKinds.end())
        return notFound();
    const auto changes = parseFields(request.http.body);
    if (!changes)
        return badRequest();
    // The result has three states: empty when the item is missing, false when it exists but no
    // known field was sent, true when the changes were written.
    const std::optional<bool> applied = store.withDatabase([&](SQLite::Database& db) -> std::optional<bool> {
        if (!itemExists(db, request))
            return std::nullopt;
        applyChanges(db, request, *changes);
        return changes->any();
    });
    if (!applied)
        return notFound();
    // Skipped when nothing changed, so that the shape row does not get a new updatedAt for an edit
    // without effect.
    if (*applied) {
        ShapeLog::Row row = changes->shapeColumns();
        // shapeColumns holds only the changed columns, so the id that names the row is added here.
        row["id"] = id;
        row["updatedAt"] = internetNow();
        shapes.update(request.userId, table->second, row);
    }
    // A body whose fields hold only an unknown name, such as "color", gets status 200 with success
    // false.
    return jsonReply(200, ordered_json{{"success", *applied}});
}

Reply readItem(Store& store, const RouteRequest& request)
{
    const std::string& kind = request.params.at("kind");
    const std::optional<ordered_json> item = store.withDatabase([&](SQLite::Database& db) -> std::optional<ordered_json> {
        // An unknown kind leaves by the same empty result as an unknown id, so both become a 404.
        // The test must precede statementsFor, which would send an unknown kind to adapter_items.
        if (!adapterKinds.contains(kind))
            return std::nullopt;
        SQLite::Statement query = itemStatement(db, statementsFor(kind).read, request);
        if (!query.executeStep())
            return std::nullopt;
        // A deleted item is still returned, with its deletedAt filled in, because the read
        // statement does not filter on deletion.
        ordered_json item{{"id", query.getColumn(0).getString()}, {"kind", kind}, {"title", query.getColumn(1).getString()}};
        putText(item, "workspaceId", query.getColumn(2));
        item["isFavorite"] = query.getColumn(3).getInt() != 0;
        putText(item, "deletedAt", query.getColumn(4));
        return item;
    });
    if (!item)
        return notFound();
    return jsonReply(200, *item);
}

// Reads columns by position, so the SELECT in listJobs has to keep its order: 0 is the id, 5 the
// progress, 9 the capture type. Nullable columns that hold NULL are left out of the object.
ordered_json jobJSON(SQLite::Statement& row)
{
    // An empty id is sent as none, a progress stored as text as that text: jobs a client must skip or
    // read without their progress.
    ordered_json job = ordered_json::object();
    if (!row.getColumn(0).getString().empty())
        job["id"] = row.getColumn(0).getString();
    job["type"] = row.getColumn(1).getString();
    if (!row.getColumn(2).isNull())
        job["title"] = row.getColumn(2).getString();
    job["status"] = row.getColumn(3).getString();
    if (!row.getColumn(4).isNull())
        job["memoryId"] = row.getColumn(4).getString();
    // Text is tested before the number, because SQLite would convert 'half' to 0.0 and the job
    // would look as if it had just started.
    if (row.getColumn(5).isText())
        job["progress"] = row.getColumn(5).getString();
    else if (!row.getColumn(5).isNull())
        job["progress"] = row.getColumn(5).getDouble();
    if (!row.getColumn(6).isNull())
        job["error"] = row.getColumn(6).getString();
    job["date"] = row.getColumn(7).getString();
    job["source"] = row.getColumn(8).getString();
    if (!row.getColumn(9).isNull())
        job["captureType"] = row.getColumn(9).getString();
    return job;
}

// "limit" in decimal, clamped to the page size the backend allows; absent gives the default.
std::optional<std::int64_t> jobLimit(const RouteRequest& request)
{
    if (!request.http.has_param("limit"))
        return defaultJobLimit;
    const std::string text = request.http.get_param_value("limit");
    std::int64_t limit = 0;
    // from_chars reports where it stopped, and the whole text must be used: "20x" stops at the x
    // and is refused, as is a number too large for 64 bits. A minus sign is accepted, so "-5"
    // parses and is clamped to 0, while "500" becomes 100.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return std::clamp<std::int64_t>(limit, 0, maxJobLimit);
}

Reply listJobs(Store& store, const RouteRequest& request)
{
    const auto limit = jobLimit(request);
    if (!limit)
        return errorReply(400, "Invalid limit", "BAD_REQUEST");
    // Presence decides, not content: the flag feeds the "? = 0" test in the query, which lets one
    // statement serve both the filtered and the full list.
    const bool filtered = request.http.has_param("status");
    const std::string status = request.http.get_param_value("status");
    ordered_json items = store.withDatabase([&](SQLite::Database& db) {
        // Dates sort correctly as text because the stored ones share one UTC format of fixed
        // width, and the id settles ties so that the order is stable. SQLite reads a negative
        // LIMIT as no limit, so the lower clamp in jobLimit matters; 0 gives an empty list.
        SQLite::Statement query(db,
            "SELECT id, type, title, status, memory_id, progress, error, date, source, capture_type FROM pipeline_jobs "
            "WHERE user_id = ? AND (? = 0 OR status = ?) ORDER BY date DESC, id LIMIT ?");
        query.bind(1, request.userId);
        query.bind(2, filtered ? 1 : 0);
        query.bind(3, status);
        query.bind(4, *limit);
        ordered_json jobs = ordered_json::array();
        while (query.executeStep())
            jobs.push_back(jobJSON(query));
        return jobs;
    });
    return jsonReply(200, ordered_json{{"items", std::move(items)}});
}

// Only a failed job runs again: it starts at once, from nothing done and without its error.
Reply retryJob(Store& store, const RouteRequest& request)
{
    // The tests rely on their order. A const JSON object must not be indexed with a key it lacks,
    // so each contains() comes before the lookup. An action that is not a string compares unequal
    // to "retry" and is refused too.
    const auto body = ordered_json::parse(request.http.body, nullptr, false);
    if (!body.is_object() || !body.contains("jobId") || !body["jobId"].is_string() || !body.contains("action")
        || body["action"] != "retry")
        return badRequest();
    const std::string jobId = body["jobId"].get<std::string>();
    // Empty means that the user has no such job and gives 404; false means that the job is in
    // another state and gives status 200 with success false.
    const std::optional<bool> retried = store.withDatabase([&](SQLite::Database& db) -> std::optional<bool> {
        SQLite::Statement query(db, "SELECT status FROM pipeline_jobs WHERE user_id = ? AND id = ?");
        query.bind(1, request.userId);
        query.bind(2, jobId);
        if (!query.executeStep())
            return std::nullopt;
        if (query.getColumn(0).getString() != "failed")
            return false;
        // After this, jobJSON sends the progress as 0.0 and leaves the error out. Nothing here
        // does the job's work; only the row changes.
        SQLite::Statement update(db,
            "UPDATE pipeline_jobs SET status = 'running', error = NULL, progress = 0 WHERE user_id = ? AND id = ?");
        update.bind(1, request.userId);
        update.bind(2, jobId);
        update.exec();
        return true;
    });
    if (!retried)
        return notFound();
    return jsonReply(200, ordered_json{{"success", *retried}, {"jobId", jobId}});
}

} // namespace

void addAdapterItems(Store& store, const std::string& userId, const std::string& kind,
    const std::vector<ShapeLog::Row>& rows, const char* titleColumn)
{
    store.withDatabase([&](SQLite::Database& db) {
        // Has to come before the inserts: it seeds only an empty table, so rows added first would
        // keep the demo items out.
        ensureAdapterTables(db);
        // All rows go in together. If an insert throws, the destructor rolls back those before it.
        SQLite::Transaction transaction(db);
        SQLite::Statement insert(db,
            "INSERT OR IGNORE INTO adapter_items (user_id, kind, id, title, workspace_id, is_favorite, deleted_at) "
            "VALUES (?, ?, ?, ?, ?, ?, ?)");
        // A column missing from the row and one present without a value both come back empty.
        const auto column = [](const ShapeLog::Row& row, const char* name) {
            const auto found = row.find(name);
            return found == row.end() ? std::nullopt : found->second;
        };
        for (const ShapeLog::Row& row : rows) {
            insert.bind(1, userId);
            insert.bind(2, kind);
            // The id and title columns are NOT NULL, so a missing value is stored as empty text.
            insert.bind(3, column(row, "id").value_or(""));
            insert.bind(4, column(row, titleColumn).value_or(""));
            bindOptional(insert, 5, column(row, "workspaceId"));
            // Only the exact text "true" counts as a favourite; a missing column compares unequal
            // and is stored as 0.
            insert.bind(6, column(row, "isFavorite") == "true" ? 1 : 0);
            bindOptional(insert, 7, column(row, "deletedAt"));
            insert.exec();
            // A statement must be reset before it can be bound again. Resetting keeps the old
            // bindings, so each pass sets all seven, including the NULL ones.
            insert.reset();
        }
        transaction.commit();
    });
}

void addAdapterRoutes(Router& router, Store& store, ShapeLog& shapes)
{
    // Runs at registration because the handlers below do not create the tables themselves. They
    // hold references to the store and the shape log, so both must outlive the router.
    store.withDatabase([](SQLite::Database& db) { ensureAdapterTables(db); });
    router.add("PATCH", "/api/private/adapter/{kind}/{id}", true,
        [&store, &shapes](const RouteRequest& request) { return changeItem(store, shapes, request); });
    router.add("GET", "/api/private/adapter/{kind}/{id}", true,
        [&store](const RouteRequest& request) { return readItem(store, request); });
    router.add("GET", "/api/private/mobile/pipeline/jobs", true,
        [&store](const RouteRequest& request) { return listJobs(store, request); });
    router.add("POST", "/api/private/mobile/pipeline/jobs", true,
        [&store](const RouteRequest& request) { return retryJob(store, request); });
}

} // namespace keldra::devserver
