#include "devserver/AdapterRoutes.h"

#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <optional>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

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

constexpr const char* seedItems = R"sql(
INSERT INTO adapter_items (user_id, kind, id, title, workspace_id, is_favorite, deleted_at) VALUES
    ('demo-user', 'transcript', 'mem-demo-1', 'Planning sync', NULL, 0, NULL),
    ('demo-user', 'transcript', 'mem-demo-2', 'Design review', 'ws-demo-1', 1, NULL),
    ('demo-user', 'task', 'task-demo-1', 'Draft the budget slides', 'ws-demo-1', 0, NULL),
    ('demo-user', 'task', 'task-demo-2', 'Book the offsite venue', NULL, 1, NULL),
    ('demo-user', 'conversation', 'conv-demo-1', 'Ideas for the launch', NULL, 0, NULL),
    ('demo-user', 'asset', 'asset-demo-1', 'Budget review brief', NULL, 0, NULL);
)sql";

constexpr const char* seedJobs = R"sql(
INSERT INTO pipeline_jobs (user_id, id, type, title, status, memory_id, progress, error, date, source, capture_type) VALUES
    ('demo-user', 'job-demo-1', 'transcription', 'Planning sync', 'completed', 'mem-demo-1', 1.0, NULL,
     '2025-01-03T10:05:00.000Z', 'mac', 'meeting'),
    ('demo-user', 'job-demo-2', 'summary', 'Design review', 'processing', 'mem-demo-2', 0.4, NULL,
     '2025-01-04T15:20:00.000Z', 'mac', 'meeting'),
    ('demo-user', 'job-demo-3', 'transcription', 'Voice note', 'failed', NULL, NULL, 'The audio could not be read.',
     '2025-01-05T08:00:00.000Z', 'iphone', 'voice_note'),
    ('demo-user', 'job-demo-4', 'indexing', NULL, 'queued', NULL, NULL, NULL,
     '2025-01-06T12:30:00.000Z', 'email', NULL);
)sql";

constexpr std::int64_t defaultJobLimit = 20;
constexpr std::int64_t maxJobLimit = 100;

// The adapter's kinds and the shape tables that serve them.
const std::map<std::string, std::string> adapterKinds{
    {"transcript", "Transcript"}, {"task", "Task"}, {"conversation", "Conversation"}, {"asset", "Asset"}};

bool isEmpty(SQLite::Database& db, const char* table)
{
    return db.execAndGet(std::string("SELECT COUNT(*) FROM ") + table).getInt64() == 0;
}

void ensureAdapterTables(SQLite::Database& db)
{
    db.exec(adapterSchema);
    if (isEmpty(db, "adapter_items"))
        db.exec(seedItems);
    if (isEmpty(db, "pipeline_jobs"))
        db.exec(seedJobs);
}

void putText(ordered_json& object, const char* key, const SQLite::Column& column)
{
    object[key] = column.isNull() ? ordered_json(nullptr) : ordered_json(column.getString());
}

// The members of "fields" that the adapter knows; each present one is set, a null workspace
// clears it. Unknown members are ignored.
struct FieldChanges {
    bool changesWorkspace = false;
    std::optional<std::string> workspaceId;
    std::optional<bool> isFavorite;
    std::optional<std::string> deletedAt;

    bool any() const { return changesWorkspace || isFavorite || deletedAt; }

    // The changed columns of the item's shape row.
    ShapeLog::Row shapeColumns() const
    {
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
    const auto json = ordered_json::parse(body, nullptr, false);
    if (!json.is_object() || !json.contains("fields") || !json["fields"].is_object())
        return std::nullopt;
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
        if (!fields["deletedAt"].is_string() || fields["deletedAt"].get_ref<const std::string&>().empty())
            return std::nullopt;
        changes.deletedAt = fields["deletedAt"].get<std::string>();
    }
    return changes;
}

bool itemExists(SQLite::Database& db, const std::string& userId, const std::string& kind, const std::string& id)
{
    SQLite::Statement query(db, "SELECT 1 FROM adapter_items WHERE user_id = ? AND kind = ? AND id = ?");
    query.bind(1, userId);
    query.bind(2, kind);
    query.bind(3, id);
    return query.executeStep();
}

// Each change is its own fixed statement: only values are bound, never names.
void applyChanges(SQLite::Database& db, const std::string& userId, const std::string& kind, const std::string& id,
    const FieldChanges& changes)
{
    const auto update = [&](const char* sql, auto bindValue) {
        SQLite::Statement statement(db, sql);
        bindValue(statement);
        statement.bind(2, userId);
        statement.bind(3, kind);
        statement.bind(4, id);
        statement.exec();
    };
    if (changes.changesWorkspace) {
        update("UPDATE adapter_items SET workspace_id = ? WHERE user_id = ? AND kind = ? AND id = ?",
            [&](SQLite::Statement& statement) {
                if (changes.workspaceId)
                    statement.bind(1, *changes.workspaceId);
                else
                    statement.bind(1);
            });
    }
    if (changes.isFavorite) {
        update("UPDATE adapter_items SET is_favorite = ? WHERE user_id = ? AND kind = ? AND id = ?",
            [&](SQLite::Statement& statement) { statement.bind(1, *changes.isFavorite ? 1 : 0); });
    }
    if (changes.deletedAt) {
        update("UPDATE adapter_items SET deleted_at = ? WHERE user_id = ? AND kind = ? AND id = ?",
            [&](SQLite::Statement& statement) { statement.bind(1, *changes.deletedAt); });
    }
}

// A change that names no known field applies nothing and says so.
Reply changeItem(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const std::string& kind = request.params.at("kind");
    const std::string& id = request.params.at("id");
    const auto table = adapterKinds.find(kind);
    if (table == adapterKinds.end())
        return notFound();
    const auto changes = parseFields(request.http.body);
    if (!changes)
        return badRequest();
    const std::optional<bool> applied = store.withDatabase([&](SQLite::Database& db) -> std::optional<bool> {
        if (!itemExists(db, request.userId, kind, id))
            return std::nullopt;
        applyChanges(db, request.userId, kind, id, *changes);
        return changes->any();
    });
    if (!applied)
        return notFound();
    if (*applied) {
        ShapeLog::Row row = changes->shapeColumns();
        row["id"] = id;
        row["updatedAt"] = internetNow();
        shapes.update(request.userId, table->second, row);
    }
    return jsonReply(200, ordered_json{{"success", *applied}});
}

Reply readItem(Store& store, const RouteRequest& request)
{
    const std::string& kind = request.params.at("kind");
    const std::optional<ordered_json> item = store.withDatabase([&](SQLite::Database& db) -> std::optional<ordered_json> {
        SQLite::Statement query(db,
            "SELECT id, title, workspace_id, is_favorite, deleted_at FROM adapter_items "
            "WHERE user_id = ? AND kind = ? AND id = ?");
        query.bind(1, request.userId);
        query.bind(2, kind);
        query.bind(3, request.params.at("id"));
        if (!query.executeStep())
            return std::nullopt;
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

ordered_json jobJSON(SQLite::Statement& row)
{
    ordered_json job{{"id", row.getColumn(0).getString()}, {"type", row.getColumn(1).getString()}};
    if (!row.getColumn(2).isNull())
        job["title"] = row.getColumn(2).getString();
    job["status"] = row.getColumn(3).getString();
    if (!row.getColumn(4).isNull())
        job["memoryId"] = row.getColumn(4).getString();
    if (!row.getColumn(5).isNull())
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
    const bool filtered = request.http.has_param("status");
    const std::string status = request.http.get_param_value("status");
    ordered_json items = store.withDatabase([&](SQLite::Database& db) {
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

// Only a failed job runs again: it goes back to the queue without its error.
Reply retryJob(Store& store, const RouteRequest& request)
{
    const auto body = ordered_json::parse(request.http.body, nullptr, false);
    if (!body.is_object() || !body.contains("jobId") || !body["jobId"].is_string() || !body.contains("action")
        || body["action"] != "retry")
        return badRequest();
    const std::string jobId = body["jobId"].get<std::string>();
    const std::optional<bool> retried = store.withDatabase([&](SQLite::Database& db) -> std::optional<bool> {
        SQLite::Statement query(db, "SELECT status FROM pipeline_jobs WHERE user_id = ? AND id = ?");
        query.bind(1, request.userId);
        query.bind(2, jobId);
        if (!query.executeStep())
            return std::nullopt;
        if (query.getColumn(0).getString() != "failed")
            return false;
        SQLite::Statement update(db,
            "UPDATE pipeline_jobs SET status = 'queued', error = NULL, progress = NULL WHERE user_id = ? AND id = ?");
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

void addAdapterRoutes(Router& router, Store& store, ShapeLog& shapes)
{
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
