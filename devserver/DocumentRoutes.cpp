/*
 * Serves a mobile client's documents, document search and task plans over HTTP, backed by SQLite
 * and by rows in a ShapeLog. Asset handlers check the request body, work on the assets table
 * inside store.withDatabase, and after a successful write send the same change to the shape log,
 * so both copies carry one modification time. Task plans are read from and written to the shape
 * log alone, while the edits of a task's single step are kept in SQLite and copied into the task's
 * shape row. addDocumentRoutes creates the tables and demo rows before it registers the handlers,
 * which capture the store, the shape log and the generations by reference. The functions outside
 * the anonymous namespace let other code store, publish and update assets through the same table
 * and row format.
 */
#include "devserver/DocumentRoutes.h"

#include "devserver/AssetShapeData.h"
#include "devserver/Crypto.h"
#include "devserver/DetailVersion.h"
#include "devserver/DocumentGenerations.h"
#include "devserver/DraftWriter.h"
#include "devserver/NotebookCellRoutes.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/TaskPlanRows.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr const char* assetsPrefix = "/api/private/mobile/assets";
constexpr const char* tasksPrefix = "/api/private/mobile/tasks";
constexpr const char* demoUser = "demo-user";
// The ceiling for the limit a search asks for. A larger request is lowered to it, not refused.
constexpr std::int64_t maxDocumentSearchLimit = 50;
// Counted in bytes, not characters, so a passage of accented or non-Latin text shows fewer
// characters.
constexpr std::size_t passageBytes = 160;
// The document type that a plan action of type "design" turns into, and the one for which a stance
// reply sets "investigation" to true.
constexpr const char* designDocument = "design-doc";

// An asset id is unique across all users, which is why storeAssets has to guard its upsert by
// user. There is no creation time column, so the replies use updated_at for both times. task_steps
// keeps one JSON text per user and task. Each statement uses IF NOT EXISTS and can run again on a
// filled database.
constexpr const char* documentSchema = R"sql(
CREATE TABLE IF NOT EXISTS assets (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL,
    task_id TEXT,
    action_id TEXT,
    kind TEXT NOT NULL,
    title TEXT NOT NULL,
    content TEXT,
    is_favorite INTEGER NOT NULL DEFAULT 0,
    email_headers TEXT,
    status TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS task_steps (
    user_id TEXT NOT NULL,
    task_id TEXT NOT NULL,
    step TEXT NOT NULL,
    PRIMARY KEY (user_id, task_id)
);
)sql";

// SQL string literals have no escape for a line break, so the brief is joined together with
// char(10), and a quote inside the text is doubled. The asset, task and action ids must stay the
// same as in the plans below, whose "actionAssets" point at these rows. The rows differ on purpose
// of use: the notes have neither task nor action, so a rewrite of them is answered with 409, and
// the design is still "processing", so its run shows as running.
constexpr const char* assetSeed = R"sql(
INSERT INTO assets (id, user_id, task_id, action_id, kind, title, content, is_favorite, email_headers, status, updated_at)
VALUES
    ('asset-demo-email', 'demo-user', 'task-demo-1', 'act-demo-email', 'email', 'Reply to Dana about the budget review',
     'Hi Dana, Thursday works. Could you send the latest numbers before then?', 0,
     '{"subject":"Budget review","to":"dana@example.com"}', 'ready', '2025-01-09T08:05:00.000Z'),
    ('asset-demo-brief', 'demo-user', 'task-demo-1', 'act-demo-brief', 'brief', 'Quarterly budget brief',
     '# Quarterly budget brief' || char(10) || char(10) || '## Summary' || char(10) || char(10)
     || 'Spend is **4% under plan**; hiring is the *open question* for next quarter.' || char(10) || char(10)
     || '## Numbers' || char(10) || char(10) || '| Area | Plan | Actual |' || char(10) || '| --- | --- | --- |'
     || char(10) || '| Hiring | 120 | 96 |' || char(10) || '| Tools | 40 | 42 |' || char(10) || char(10)
     || '## Next steps' || char(10) || char(10) || '- Confirm the hiring plan with Dana' || char(10)
     || '- Send the brief before Thursday''s review', 1, NULL, 'ready',
     '2025-01-09T08:10:00.000Z'),
    ('asset-demo-design', 'demo-user', 'task-demo-2', 'act-demo-design', 'design', 'Checkout redesign',
     'The checkout moves to one page with the order summary on the right.', 0, NULL, 'processing',
     '2025-01-10T11:00:00.000Z'),
    ('asset-demo-notes', 'demo-user', NULL, NULL, 'document', 'Office move checklist',
     'Boxes by Friday, keys to reception, new desks labelled by team.', 0, NULL, 'ready', '2025-01-08T14:20:00.000Z');
)sql";

// The keys of "actionPrompts" and "actionAssets" are ids from "actions", and the asset ids are
// those of the seeded rows, so a renamed id has to change in each of these places. The text is
// parsed by seedDemoPlans with exceptions on, so a syntax error here surfaces when the demo plans
// are seeded.
constexpr const char* budgetPlan = R"json({
  "taskId": "task-demo-1",
  "generatedAt": "2025-01-09T08:00:12.345Z",
  "header": {
    "title": "Prepare the quarterly budget review",
    "context": "Dana moved the budget review to Thursday.",
    "importance": "The review sets next quarter's hiring plan.",
    "costOfInaction": "Hiring slips by a quarter."
  },
  "actions": [
    {"id": "act-demo-email", "type": "email", "title": "Reply to Dana",
     "description": "Confirm Thursday and ask for the latest numbers.", "isRecommended": true},
    {"id": "act-demo-brief", "type": "brief", "title": "Write the review brief",
     "description": "One page on spend against plan."}
  ],
  "actionPrompts": {
    "act-demo-email": {
      "actionId": "act-demo-email",
      "agentTarget": "writer",
      "prompt": {
        "instruction": "Confirm Thursday and ask for the latest numbers.",
        "contextPoints": [{"label": "Date", "content": "The review moved to Thursday."}],
        "outputRequirements": ["Under 120 words"]
      },
      "rawPromptText": "Reply to Dana: confirm Thursday and ask for the latest numbers."
    }
  },
  "actionAssets": {"act-demo-email": "asset-demo-email", "act-demo-brief": "asset-demo-brief"},
  "stepEdits": {}
})json";

// Its one action has type "design", so a stance request that names act-demo-design and no document
// type gets "design-doc" and "investigation": true.
constexpr const char* designPlan = R"json({
  "taskId": "task-demo-2",
  "generatedAt": "2025-01-10T10:58:00.000Z",
  "header": {
    "title": "Redesign the checkout",
    "context": "Customers drop out on the second checkout page.",
    "importance": "Checkout completion drives revenue."
  },
  "actions": [
    {"id": "act-demo-design", "type": "design", "title": "Design a one-page checkout", "isRecommended": true}
  ],
  "actionAssets": {"act-demo-design": "asset-demo-design"},
  "stepEdits": {}
})json";

// A plan whose steps nobody has settled or written yet, of a task whose id holds a "/".
constexpr const char* launchPlan = R"json({
  "taskId": "task-demo/launch",
  "generatedAt": "2025-01-10T12:00:00.000Z",
  "header": {
    "title": "Plan the launch day",
    "context": "The launch moved to the first Monday of next month.",
    "importance": "Press and customers hear about it the same morning."
  },
  "actions": [
    {"id": "act-launch-design", "type": "design", "title": "Design the launch page", "isRecommended": true},
    {"id": "act-launch-email", "type": "email", "title": "Tell the press list the new date",
     "description": "Short note with the date and the embargo time."}
  ],
  "stepEdits": {}
})json";

// The reading of the demo code base that grounded designs are written from.
const ordered_json demoReading = {
    {"identity", "github.com/keldra-demo/shop"},
    {"branch", "main"},
    {"commit", "3f2c1a9e"},
    {"treeFingerprint", "tree-demo-1"},
};

// One row of the assets table in memory. The optional members keep SQL NULL apart from empty text,
// a difference that the detail reply and the shape row pass on.
struct AssetRow {
    std::string id;
    // The task and the action are each optional. A rewrite needs both, since the new draft is
    // filed under the same pair.
    std::optional<std::string> taskId;
    std::optional<std::string> actionId;
    std::string kind;
    std::string title;
    // Without a value the detail reply sends null; an empty string is sent as "".
    std::optional<std::string> content;
    bool isFavorite = false;
    ordered_json emailHeaders; // null when none
    // Free text as far as this code is concerned; runState maps "pending", "processing" and
    // "failed" and takes each other value, such as "ready", as finished.
    std::string status;
    std::string updatedAt;
};

// The order is a contract with readAsset, which reads the columns by position. A column that is
// added or moved here must be added or moved there too.
constexpr const char* assetColumns =
    "id, task_id, action_id, kind, title, content, is_favorite, email_headers, status, updated_at";

// Expects a statement that selects assetColumns and whose last executeStep returned a row. It does
// not step the statement, so the caller's loop stays in charge of moving on.
AssetRow readAsset(SQLite::Statement& statement)
{
    AssetRow row;
    row.id = statement.getColumn(0).getString();
    row.taskId = optionalText(statement.getColumn(1));
    row.actionId = optionalText(statement.getColumn(2));
    row.kind = statement.getColumn(3).getString();
    row.title = statement.getColumn(4).getString();
    row.content = optionalText(statement.getColumn(5));
    row.isFavorite = statement.getColumn(6).getInt() != 0;
    if (const auto headers = optionalText(statement.getColumn(7)))
        row.emailHeaders = ordered_json::parse(*headers, nullptr, false);
    // The parse above runs without exceptions and marks broken text as discarded. Turning that
    // into null keeps one damaged column from failing a whole list, and means the rest of the code
    // meets either null or a real JSON value.
    if (row.emailHeaders.is_discarded())
        row.emailHeaders = nullptr;
    row.status = statement.getColumn(8).getString();
    row.updatedAt = statement.getColumn(9).getString();
    return row;
}

// At most `maxBytes` of UTF-8 text, never cutting a character in two.
std::string utf8Prefix(const std::string& text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text;
    // The text is longer than maxBytes here, so text[end] is a valid index. Bytes of the form
    // 10xxxxxx continue a character, and the cut moves left until it stands before a character's
    // first byte. Example: "a" followed by a two-byte "é" with maxBytes 2 has a continuation byte
    // at index 2, so end drops to 1 and the result is "a".
    std::size_t end = maxBytes;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return text.substr(0, end);
}

void ensureDocumentTables(SQLite::Database& db)
{
    db.exec(documentSchema);
}

// Adds the demo rows only while the demo user has no asset at all, so repeated calls neither
// collide on the fixed ids nor undo edits made to the demo documents. The count and the insert
// share a transaction, which rolls back if the insert throws.
void seed(SQLite::Database& db)
{
    SQLite::Transaction transaction(db);
    if (db.execAndGet("SELECT COUNT(*) FROM assets WHERE user_id = 'demo-user'").getInt() == 0)
        db.exec(assetSeed);
    transaction.commit();
}

// --- Request bodies -------------------------------------------------------------------------

Reply invalidBody()
{
    return errorReply(400, "Invalid request body", "INVALID_BODY");
}

// A member that is absent, null or of the given kind.
template <class Check>
bool optionalMember(const ordered_json& object, const char* key, Check check)
{
    // An explicit null passes just like a missing key, so code that reads the member after this
    // check must still be ready for null.
    const auto it = object.find(key);
    return it == object.end() || it->is_null() || check(*it);
}

bool isString(const ordered_json& value)
{
    return value.is_string();
}

// Like the other checks of this group, it tests only the members it knows. Unknown members do not
// make a body invalid.
bool isStance(const ordered_json& value)
{
    return value.is_object() && optionalMember(value, "option", isString) && optionalMember(value, "text", isString);
}

// Used for the body of a single step as well as for each entry under "steps" in a plan edit, so
// both routes accept the same shape.
bool isStepEdits(const ordered_json& value)
{
    return value.is_object() && optionalMember(value, "type", isString) && optionalMember(value, "instruction", isString)
        && optionalMember(value, "stance", isStance) && optionalMember(value, "requirements", isStringList);
}

// The title is not among the tested members, although the plans have one in their header; a
// request with just a title still passes this check.
bool isHeaderEdits(const ordered_json& value)
{
    return value.is_object() && optionalMember(value, "context", isString)
        && optionalMember(value, "importance", isString) && optionalMember(value, "costOfInaction", isString);
}

bool isEmailHeaderEdits(const ordered_json& value)
{
    return value.is_object() && optionalMember(value, "subject", isString) && optionalMember(value, "to", isString)
        && optionalMember(value, "cc", isString) && optionalMember(value, "bcc", isString);
}

// --- Assets ---------------------------------------------------------------------------------

std::optional<AssetRow> findAsset(SQLite::Database& db, const std::string& userId, const std::string& id)
{
    // The user is part of the condition, so another user's asset looks the same as one that does
    // not exist, and the routes answer both with not found.
    SQLite::Statement query(db, std::string("SELECT ") + assetColumns + " FROM assets WHERE user_id = ? AND id = ?");
    query.bind(1, userId);
    query.bind(2, id);
    if (!query.executeStep())
        return std::nullopt;
    return readAsset(query);
}

// The fields that the list and the detail reply share; assetDetail starts from this object and
// adds to it.
ordered_json listItem(const AssetRow& row)
{
    return {
        {"id", row.id},
        {"title", row.title},
        {"assetType", row.kind},
        {"updatedAt", row.updatedAt},
        {"createdAt", row.updatedAt},
        {"isFavorite", row.isFavorite},
    };
}

// Builds the "data" object for the detail reply and, dumped to text, for the shape row. Members
// without a value are left out instead of being set to null, which matters in updateAsset: merging
// this object over the shape's data leaves the absent keys as they were.
ordered_json assetData(const AssetRow& row)
{
    ordered_json data = ordered_json::object();
    if (row.taskId)
        data["taskId"] = *row.taskId;
    if (row.actionId)
        data["actionId"] = *row.actionId;
    data["actionType"] = row.kind;
    if (row.kind == notebookAssetKind)
        data["notebook"] = {{"storage", notebookCellStorage}};
    // The stored text may be valid JSON of another type, and readAsset lets that through, so the
    // type is tested here.
    if (row.emailHeaders.is_object())
        data["emailHeaders"] = row.emailHeaders;
    return data;
}

ordered_json assetDetail(const AssetRow& row)
{
    ordered_json detail = listItem(row);
    // Both branches are spelled as ordered_json because the two sides of ?: need a common type,
    // and a string and nullptr have none that keeps the null.
    detail["content"] = row.content ? ordered_json(*row.content) : ordered_json(nullptr);
    detail["data"] = assetData(row);
    detail["processingStatus"] = row.status;
    return detail;
}

// An absent query parameter reads as an empty string, and the statement takes an empty string as
// "no filter". The numbered placeholders let each value be bound once though it is used twice.
// Times are compared as text, which is time order as long as they share one ISO format; for equal
// times the row inserted later comes first.
Reply assetList(Store& store, const RouteRequest& request)
{
    const std::string taskId = request.http.get_param_value("taskId");
    const std::string actionId = request.http.get_param_value("actionId");
    return store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement query(db, std::string("SELECT ") + assetColumns
                                        + " FROM assets WHERE user_id = ?1 AND (?2 = '' OR task_id = ?2) "
                                          "AND (?3 = '' OR action_id = ?3) ORDER BY updated_at DESC, rowid DESC");
        query.bind(1, request.userId);
        query.bind(2, taskId);
        query.bind(3, actionId);
        ordered_json items = ordered_json::array();
        while (query.executeStep())
            items.push_back(listItem(readAsset(query)));
        // Read before the list is moved into the reply, since a moved-from list no longer has its
        // items.
        const auto count = static_cast<std::int64_t>(items.size());
        return jsonReply(200, {{"items", std::move(items)}, {"totalCount", count}});
    });
}

Reply assetDetailRoute(Store& store, const RouteRequest& request)
{
    return store.withDatabase([&](SQLite::Database& db) {
        const auto row = findAsset(db, request.userId, request.params.at("id"));
        return row ? jsonReply(200, assetDetail(*row)) : notFound();
    });
}

// The item's row of the shape service takes the changed columns and the new modification time,
// as a real backend's replication sends them.
void mirrorChange(ShapeLog& shapes, const std::string& userId, const char* table, const std::string& id,
                  const std::string& updatedAt, ShapeLog::Row changes)
{
    // The row was taken by value so that these two can be added. They overwrite entries of the
    // same name, so a caller cannot send a different id or time by accident.
    changes["id"] = id;
    changes["updatedAt"] = updatedAt;
    shapes.update(userId, table, changes);
}

// One change of an asset's columns, with a new modification time; the shape row takes `changes`.
Reply changeAsset(Store& store, ShapeLog& shapes, const RouteRequest& request, const std::string& assignments,
                  const std::vector<std::string>& values, const ShapeLog::Row& changes)
{
    // Taken once, so the table, the reply and the shape row agree on the modification time.
    const std::string updatedAt = internetNow();
    Reply reply = store.withDatabase([&](SQLite::Database& db) {
        if (!findAsset(db, request.userId, request.params.at("id")))
            return notFound();
        // The assignments become part of the SQL text, so they must be made of fixed column names
        // with a "?" for each value and must not contain anything from the request. The callers
        // here pass such strings, for example "title = ?".
        SQLite::Statement update(db, "UPDATE assets SET " + assignments + ", updated_at = ? WHERE user_id = ? AND id = ?");
        // Placeholders are filled from left to right: first the values of the assignments, then
        // time, user and id. With one value, as in "is_favorite = ?", that gives 1 for the value,
        // 2 for the time, 3 for the user and 4 for the id. The number of values must match the
        // question marks in the assignments.
        int index = 1;
        for (const auto& value : values)
            update.bind(index++, value);
        update.bind(index++, updatedAt);
        update.bind(index++, request.userId);
        update.bind(index, request.params.at("id"));
        update.exec();
        return jsonReply(200, {{"success", true}, {"updatedAt", updatedAt}});
    });
    // A not found reply leaves the shape log as it was; only a change that reached the table is
    // mirrored.
    if (reply.status == 200)
        mirrorChange(shapes, request.userId, "Asset", request.params.at("id"), updatedAt, changes);
    return reply;
}

// A text member replaces the column of the same name; the shape row takes it with `alsoChanged`.
Reply changeAssetText(Store& store, ShapeLog& shapes, const RouteRequest& request, const ordered_json& value,
                      const char* column, ShapeLog::Row alsoChanged = {})
{
    if (!value.is_string())
        return invalidBody();
    const std::string text = value.get<std::string>();
    // The same name serves as SQL column and as shape column, so this helper fits only columns
    // spelled alike in both, such as "content" and "title". A column like is_favorite, which is
    // isFavorite in the shape row, has to go through changeAsset directly.
    alsoChanged[column] = text;
    return changeAsset(store, shapes, request, std::string(column) + " = ?", {text}, alsoChanged);
}

// Handles one kind of edit per request, in the order content, title, emailHeaders. With
// {"content": "a", "title": "b"} only the content changes. The choice depends on the key being
// present, not on its value, so {"content": null} ends in an invalid body reply and does not fall
// through to the title.
Reply updateAsset(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body)
        return invalidBody();
    // The new text replaces any stored editor state, which would otherwise be read before it.
    if (const auto content = body->find("content"); content != body->end())
        return changeAssetText(store, shapes, request, *content, "content", {{"contentHistory", std::nullopt}});
    if (const auto title = body->find("title"); title != body->end())
        return changeAssetText(store, shapes, request, *title, "title");
    const auto headers = body->find("emailHeaders");
    if (headers == body->end() || !isEmailHeaderEdits(*headers))
        return invalidBody();
    const auto row = store.withDatabase(
        [&](SQLite::Database& db) { return findAsset(db, request.userId, request.params.at("id")); });
    if (!row)
        return notFound();
    AssetRow changed = *row;
    // The column stores all headers as one JSON text. The edits are therefore merged into the
    // stored headers and the whole is written back; storing the request's object alone would drop
    // the headers it does not mention.
    mergeMembers(changed.emailHeaders, *headers);
    // The row's data keeps what only the shape holds (the Gmail draft, the outcome).
    ordered_json data = assetShapeData(shapes, request.userId, row->id).value_or(ordered_json::object());
    // The order decides who wins: the shape's data is the base, and the members known from the
    // table replace theirs. The other way round, the old headers from the shape would cover the
    // new ones.
    data.update(assetData(changed));
    return changeAsset(store, shapes, request, "email_headers = ?", {changed.emailHeaders.dump()},
                       {{"data", data.dump()}});
}

Reply setAssetFavorite(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("isFavorite") || !(*body)["isFavorite"].is_boolean())
        return invalidBody();
    const bool isFavorite = (*body)["isFavorite"].get<bool>();
    // The value is bound as text like the other changes, and SQLite's INTEGER column affinity
    // stores "1" as the number 1. The shape row takes the flag as the words "true" and "false"
    // instead.
    return changeAsset(store, shapes, request, "is_favorite = ?", {isFavorite ? "1" : "0"},
                       {{"isFavorite", isFavorite ? "true" : "false"}});
}

// A new asset's row as the shape service first serves it.
ShapeLog::Row assetShapeRow(const AssetRow& row)
{
    // Shape rows hold text or no value, so the flag becomes a word and the data object is dumped
    // to JSON text. A column set to std::nullopt, like deletedAt here, is an explicit null in the
    // row.
    return {{"id", row.id}, {"assetType", row.kind}, {"title", row.title}, {"content", row.content},
            {"taskId", row.taskId}, {"actionId", row.actionId}, {"isFavorite", row.isFavorite ? "true" : "false"},
            {"processingStatus", row.status}, {"data", assetData(row).dump()}, {"createdAt", row.updatedAt},
            {"updatedAt", row.updatedAt}, {"deletedAt", std::nullopt}};
}

// A rewrite is a new draft under the same task and action, written in the asked kind, which the
// asset lookup then finds first.
Reply rewriteAsset(Store& store, const ShapeLog& shapes, DocumentGenerations& generations, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("kind") || !(*body)["kind"].is_string())
        return invalidBody();
    const auto row = store.withDatabase(
        [&](SQLite::Database& db) { return findAsset(db, request.userId, request.params.at("id")); });
    if (!row)
        return notFound();
    // Seeded example: the office move checklist has no task and no action, so it gets this 409,
    // while the budget brief has both and goes on.
    if (!row->taskId || !row->actionId)
        return errorReply(409, "This document is not a task draft", "NOT_A_DRAFT");
    // Title and task come from the stored asset; the request decides only the kind, which is
    // checked to be a string but not compared with a list of known kinds.
    const DraftRequest draft{(*body)["kind"].get<std::string>(), row->title, planTitle(shapes, request.userId, *row->taskId)};
    generations.start(request.userId,
        {crypto::newId("asset-"), *row->taskId, *row->actionId, draft.kind, row->title, {}}, draftParagraphs(draft));
    // The new asset's id is not in the reply. The client gets the task and action and finds the
    // draft by looking these up.
    return jsonReply(200, {{"taskId", *row->taskId}, {"actionId", *row->actionId}});
}

// What was written so far stays; the run writes nothing more.
Reply cancelGeneration(Store& store, ShapeLog& shapes, DocumentGenerations& generations, const RouteRequest& request)
{
    // The body has to be a JSON object, though none of its members is read.
    if (!objectBody(request))
        return invalidBody();
    const std::string updatedAt = internetNow();
    const ordered_json progress{{"phase", "stopped"}};
    Reply reply = store.withDatabase([&](SQLite::Database& db) {
        if (!findAsset(db, request.userId, request.params.at("id")))
            return notFound();
        SQLite::Statement update(db, "UPDATE assets SET status = 'failed', updated_at = ? WHERE user_id = ? AND id = ?");
        update.bind(1, updatedAt);
        update.bind(2, request.userId);
        update.bind(3, request.params.at("id"));
        update.exec();
        return jsonReply(200, {{"id", request.params.at("id")}, {"processingStatus", "failed"}, {"progress", progress}});
    });
    if (reply.status == 200) {
        // The call takes an asset id without a user, so it must come after the lookup above has
        // shown that the asset belongs to the one who asks.
        generations.stop(request.params.at("id"));
        // The shape row takes the progress as JSON text, while the reply carries it as an object.
        mirrorChange(shapes, request.userId, "Asset", request.params.at("id"), updatedAt,
                     {{"processingStatus", "failed"}, {"progress", progress.dump()}});
    }
    return reply;
}

// Translates an asset's status into the state of a run. The last line is a catch-all, so a newly
// introduced status counts as finished until it gets its own case.
std::string runState(const std::string& status)
{
    if (status == "pending")
        return "not_started";
    if (status == "processing")
        return "running";
    if (status == "failed")
        return "failed";
    return "finished";
}

// Only designs are grounded in the demo code base; other assets have no run.
Reply codebaseRun(Store& store, const RouteRequest& request)
{
    const auto row = store.withDatabase(
        [&](SQLite::Database& db) { return findAsset(db, request.userId, request.params.at("id")); });
    if (!row || row->kind != "design")
        return notFound();
    const std::string state = runState(row->status);
    ordered_json reply = {{"assetId", row->id}, {"state", state}};
    // A run that has not started has no workflow, so the member is left out. Otherwise the id
    // follows from the asset id: asset-demo-design gives wf-asset-demo-design.
    if (state != "not_started")
        reply["workflowId"] = "wf-" + row->id;
    reply["designRevision"] = "rev-1";
    reply["worker"] = {{"id", "worker-demo"}, {"reading", demoReading}};
    reply["processingStatus"] = row->status;
    // The outcome is sent for finished runs alone. The additional pair of braces around the
    // investigation makes "investigations" an array with one object.
    if (state == "finished")
        reply["outcome"] = {{"state", "grounded"},
                            {"investigations", {{{"investigationId", "inv-demo-1"}, {"state", "done"}}}}};
    return jsonReply(200, reply);
}

// --- Document search ------------------------------------------------------------------------

std::optional<std::int64_t> searchLimit(const std::string& text)
{
    std::int64_t limit = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), limit);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || limit < 1)
        return std::nullopt;
    return std::min(limit, maxDocumentSearchLimit);
}

// The text as a LIKE pattern that matches it anywhere, its wildcards taken literally.
std::string containsPattern(const std::string& text)
{
    std::string pattern = "%";
    for (const char c : text) {
        // The backslash itself is escaped as well, or one in the search text would change the
        // meaning of the character after it. Example: 5%_a becomes %5\%\_a%. The statement that
        // uses the pattern must name the backslash in its ESCAPE clause.
        if (c == '%' || c == '_' || c == '\\')
            pattern += '\\';
        pattern += c;
    }
    return pattern + "%";
}

// Matching looks at titles alone, so the match is the title, and the passage is the start of the
// content, not the place of a hit. Content that is NULL gives an empty passage.
ordered_json searchItem(const AssetRow& row)
{
    return {
        {"id", row.id},
        {"title", row.title},
        {"assetType", row.kind},
        {"state", row.status},
        {"passage", utf8Prefix(row.content.value_or(""), passageBytes)},
        {"match", row.title},
        {"matchedBy", {"title"}},
        {"updatedAt", row.updatedAt},
    };
}

Reply searchDocuments(Store& store, const RouteRequest& request)
{
    if (!request.http.has_param("q"))
        return errorReply(400, "Missing search text", "INVALID_QUERY");
    // The limit is mandatory: a missing parameter reads as empty text, which searchLimit refuses.
    const auto limit = searchLimit(request.http.get_param_value("limit"));
    if (!limit)
        return errorReply(400, "Invalid limit", "INVALID_QUERY");
    const std::string kind = request.http.get_param_value("kind");
    return store.withDatabase([&](SQLite::Database& db) {
        // The C++ literal '\\' reaches SQLite as a single backslash, the escape character
        // containsPattern writes. LIKE ignores case for ASCII letters by default, so "budget" also
        // finds "Budget". An empty q gives the pattern %%, which matches every title of the user.
        SQLite::Statement query(db, std::string("SELECT ") + assetColumns
                                        + " FROM assets WHERE user_id = ? AND title LIKE ? ESCAPE '\\' "
                                          "AND (? = '' OR kind = ?) ORDER BY updated_at DESC, rowid DESC LIMIT ?");
        query.bind(1, request.userId);
        query.bind(2, containsPattern(request.http.get_param_value("q")));
        // The placeholders are not numbered here, so the kind is bound twice: for the test whether
        // there is a filter, and for the comparison.
        query.bind(3, kind);
        query.bind(4, kind);
        query.bind(5, *limit);
        ordered_json items = ordered_json::array();
        while (query.executeStep())
            items.push_back(searchItem(readAsset(query)));
        return jsonReply(200, {{"items", std::move(items)}});
    });
}

// --- Task plans -----------------------------------------------------------------------------

Reply taskPlan(ShapeLog& shapes, const RouteRequest& request)
{
    const auto plan = readPlanRow(shapes, request.userId, request.params.at("id"));
    return plan ? jsonReply(200, *plan) : notFound();
}

// A task the user has: its row, or its plan's.
bool knownTask(const ShapeLog& shapes, const std::string& userId, const std::string& taskId)
{
    const auto task = liveShapeRow(shapes, userId, "Task", taskId, {"id", "deletedAt"});
    // A task row counts only while its deletedAt is missing or null. If the row is absent or
    // deleted, a plan for the task is still enough to make it known.
    return (task && !(task->count("deletedAt") && task->at("deletedAt"))) || readPlanRow(shapes, userId, taskId);
}

bool isPlanEdits(const ordered_json& body)
{
    if (!optionalMember(body, "header", isHeaderEdits))
        return false;
    // The step ids are not compared with the plan, and one malformed entry rejects the whole body,
    // so no part of a faulty request is applied.
    return optionalMember(body, "steps", [](const ordered_json& steps) {
        if (!steps.is_object())
            return false;
        for (const auto& [stepId, edits] : steps.items()) {
            if (!isStepEdits(edits))
                return false;
        }
        return true;
    });
}

// The store is not used, but the parameter keeps the signature that touchingTask expects of its
// handlers.
Reply editTaskPlan(Store&, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isPlanEdits(*body))
        return invalidBody();
    // A member that is left out and one sent as null both arrive as a JSON null, which stands for
    // no edits of that part.
    const auto plan = editPlanRow(shapes, request.userId, request.params.at("id"), body->value("header", ordered_json()),
                                  body->value("steps", ordered_json()));
    return plan ? jsonReply(200, *plan) : notFound();
}

// The single step of a task embedded in an action surface; its edits accumulate, with or without
// a plan.
Reply editTaskStep(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isStepEdits(*body))
        return invalidBody();
    if (!knownTask(shapes, request.userId, request.params.at("id")))
        return notFound();
    return store.withDatabase([&](SQLite::Database& db) {
        const std::string& taskId = request.params.at("id");
        SQLite::Statement query(db, "SELECT step FROM task_steps WHERE user_id = ? AND task_id = ?");
        query.bind(1, request.userId);
        query.bind(2, taskId);
        // Without a stored row the edits start from an empty object. The parse throws on broken
        // text, which relies on the column being written with dump() below.
        ordered_json step = query.executeStep() ? ordered_json::parse(query.getColumn(0).getString())
                                                : ordered_json::object();
        mergeMembers(step, *body);
        // The primary key is the pair of user and task, so the first edit inserts the row and each
        // later one replaces its text with the merged step.
        SQLite::Statement upsert(db, "INSERT INTO task_steps (user_id, task_id, step) VALUES (?, ?, ?) "
                                     "ON CONFLICT (user_id, task_id) DO UPDATE SET step = excluded.step");
        upsert.bind(1, request.userId);
        upsert.bind(2, taskId);
        upsert.bind(3, step.dump());
        upsert.exec();
        return jsonReply(200, {{"step", step}});
    });
}

// The document type of a stance request: as asked, else the plan action's type, a design's being
// the design document that may look at the user's code.
std::string stanceDocumentType(const ordered_json& body, const std::optional<ordered_json>& plan)
{
    if (const auto type = body.find("documentType"); type != body.end() && type->is_string())
        return type->get<std::string>();
    const auto actionId = body.find("actionId");
    if (actionId != body.end() && actionId->is_string() && plan && plan->contains("actions")) {
        for (const auto& action : (*plan)["actions"]) {
            if (action.value("id", "") != actionId->get<std::string>())
                continue;
            const std::string type = action.value("type", "brief");
            return type == "design" ? designDocument : type;
        }
    }
    return "brief";
}

Reply proposeStances(ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    // "regenerate" is required and must be a boolean; the other two members may be missing or
    // null.
    if (!body || !optionalMember(*body, "actionId", isString) || !optionalMember(*body, "documentType", isString)
        || !body->contains("regenerate") || !(*body)["regenerate"].is_boolean())
        return invalidBody();
    if (!knownTask(shapes, request.userId, request.params.at("id")))
        return notFound();
    // A task can be known by its row and still have no plan, so this may be empty;
    // stanceDocumentType accepts that.
    const auto plan = readPlanRow(shapes, request.userId, request.params.at("id"));
    const ordered_json stances = {
        {{"label", "Direct"}, {"summary", "Say what is needed in the first line and keep it short."}},
        {{"label", "Collaborative"}, {"summary", "Invite input and agree the next step together."}},
    };
    const std::string documentType = stanceDocumentType(*body, plan);
    // The stances are the same two each time. "reused" is simply the opposite of "regenerate", so
    // a request with false is told that its stances were reused.
    return jsonReply(200, {{"stances", stances},
                           {"reused", !(*body)["regenerate"].get<bool>()},
                           {"documentType", documentType},
                           {"investigation", documentType == designDocument}});
}

// Wraps a handler in the one-argument form the router calls. The handler is copied, but the store
// is held by reference and must outlive the router's use of the route. The second overload adds
// the shape log for handlers that also mirror their changes.
template <class Handler>
RouteHandler bound(Store& store, Handler handler)
{
    return [&store, handler](const RouteRequest& request) { return handler(store, request); };
}

template <class Handler>
RouteHandler bound(Store& store, ShapeLog& shapes, Handler handler)
{
    return [&store, &shapes, handler](const RouteRequest& request) { return handler(store, shapes, request); };
}

// The task row carries the single step's edits under "stepEdit" in its data.
void mirrorStepEdit(ShapeLog& shapes, const std::string& userId, const std::string& taskId, const Reply& reply)
{
    const ordered_json answer = ordered_json::parse(reply.body, nullptr, false);
    const auto task = liveShapeRow(shapes, userId, "Task", taskId, {"id", "data", "deletedAt"});
    // The step is taken from the reply's body. Text that did not parse is not an object, so
    // contains() is false for it. A task known only through its plan has no row to update, and its
    // step edits then stay in the task_steps table.
    if (!task || !answer.contains("step"))
        return;
    const auto& text = task->at("data");
    // The data column is replaced as a whole, so its present members are read first and written
    // back with "stepEdit" added or exchanged. Missing or unreadable data starts as an empty
    // object.
    ordered_json data = text ? ordered_json::parse(*text, nullptr, false) : ordered_json::object();
    if (!data.is_object())
        data = ordered_json::object();
    data["stepEdit"] = answer["step"];
    mirrorChange(shapes, userId, "Task", taskId, internetNow(), {{"data", data.dump()}});
}

// Wraps a task handler so that a successful edit also moves the modification time of the Task row.
// The time goes first without other changes; for the single step a second update then brings the
// edited step itself. Any status but 200 is returned with the task row untouched.
RouteHandler touchingTask(Store& store, ShapeLog& shapes, Reply (*handler)(Store&, ShapeLog&, const RouteRequest&),
                          bool singleStep)
{
    return [&store, &shapes, handler, singleStep](const RouteRequest& request) {
        Reply reply = handler(store, shapes, request);
        if (reply.status != 200)
            return reply;
        const std::string& taskId = request.params.at("id");
        mirrorChange(shapes, request.userId, "Task", taskId, internetNow(), {});
        if (singleStep)
            mirrorStepEdit(shapes, request.userId, taskId, reply);
        return reply;
    };
}

} // namespace

void createGeneratedAsset(Store& store, const std::string& userId, const std::string& id, const std::string& taskId,
    const std::string& actionId, const std::string& title, const std::string& content)
{
    // Fixes the kind to "document"; the members not named here keep the defaults of NewAsset.
    storeAsset(store, userId, {id, taskId, actionId, "document", title, content});
}

// Returns the user's stored assets in shape form, oldest change first and by id where times are
// equal, so the order is the same on each call. It creates and seeds the tables itself and so
// works whether or not addDocumentRoutes has run before.
std::vector<ShapeLog::Row> assetShapeRows(Store& store, const std::string& userId)
{
    return store.withDatabase([&](SQLite::Database& db) {
        ensureDocumentTables(db);
        seed(db);
        SQLite::Statement query(
            db, std::string("SELECT ") + assetColumns + " FROM assets WHERE user_id = ? ORDER BY updated_at, id");
        query.bind(1, userId);
        std::vector<ShapeLog::Row> rows;
        while (query.executeStep())
            rows.push_back(assetShapeRow(readAsset(query)));
        return rows;
    });
}

void storeAsset(Store& store, const std::string& userId, const NewAsset& asset)
{
    storeAssets(store, userId, {asset});
}

// Writes the assets in one transaction: either all are stored or, if one statement throws, none.
// Only the table is written; making an asset visible in the shape log takes a separate call such
// as publishAsset. For an id that already exists, the title, content, status, headers and time are
// replaced, while the task, action, kind and favorite flag keep their first values.
void storeAssets(Store& store, const std::string& userId, const std::vector<NewAsset>& assets)
{
    store.withDatabase([&](SQLite::Database& db) {
        ensureDocumentTables(db);
        SQLite::Transaction transaction(db);
        // Storing again under the same id replaces the draft; another user's asset is left alone.
        SQLite::Statement insert(db,
            "INSERT INTO assets (id, user_id, task_id, action_id, kind, title, content, is_favorite, "
            "email_headers, status, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?) "
            "ON CONFLICT (id) DO UPDATE SET title = excluded.title, content = excluded.content, "
            "status = excluded.status, email_headers = excluded.email_headers, updated_at = excluded.updated_at "
            "WHERE assets.user_id = excluded.user_id");
        for (const NewAsset& asset : assets) {
            insert.bind(1, asset.id);
            insert.bind(2, userId);
            bindOptional(insert, 3, asset.taskId);
            bindOptional(insert, 4, asset.actionId);
            insert.bind(5, asset.kind);
            insert.bind(6, asset.title);
            insert.bind(7, asset.content);
            bindOptional(insert, 8, asset.emailHeaders);
            insert.bind(9, asset.status);
            // An asset that brings its own time keeps it, otherwise the present time is used.
            insert.bind(10, asset.updatedAt.value_or(internetNow()));
            insert.exec();
            // The statement is used again for the next asset, and SQLite refuses new bindings on a
            // statement that has been stepped but not reset.
            insert.reset();
        }
        transaction.commit();
    });
}

// Sends the complete row as now stored, unlike mirrorChange, which sends only changed columns. An
// unknown asset gives false and publishes nothing.
bool publishAsset(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
    const ShapeLog::Row& extra)
{
    const auto row = store.withDatabase([&](SQLite::Database& db) { return findAsset(db, userId, id); });
    if (!row)
        return false;
    ShapeLog::Row published = assetShapeRow(*row);
    // Applied last, so an extra column replaces the stored value of the same name as well as
    // adding new ones.
    for (const auto& [column, value] : extra)
        published[column] = value;
    shapes.upsert(userId, "Asset", published);
    return true;
}

// Records the state of a running generation: the full text so far, not just the newest piece, with
// its status. The asset must have been stored beforehand, since an UPDATE creates no row.
void writeAssetRun(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
    const std::string& content, const std::string& status, const std::optional<std::string>& progress)
{
    const std::string updatedAt = internetNow();
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement update(
            db, "UPDATE assets SET content = ?, status = ?, updated_at = ? WHERE user_id = ? AND id = ?");
        update.bind(1, content);
        update.bind(2, status);
        update.bind(3, updatedAt);
        update.bind(4, userId);
        update.bind(5, id);
        update.exec();
    });
    // Progress has no column in the table and lives in the shape row alone. Passing no value sets
    // it to null there.
    mirrorChange(shapes, userId, "Asset", id, updatedAt,
        {{"content", content}, {"processingStatus", status}, {"progress", progress}});
}

bool writeAssetContent(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
    const std::string& content)
{
    const std::string updatedAt = internetNow();
    const bool found = store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement update(db, "UPDATE assets SET content = ?, updated_at = ? WHERE user_id = ? AND id = ?");
        update.bind(1, content);
        update.bind(2, updatedAt);
        update.bind(3, userId);
        update.bind(4, id);
        // The number of changed rows tells whether the user has this asset, which saves a lookup
        // before the update.
        return update.exec() > 0;
    });
    // As with a content edit over HTTP, the editor state is cleared along with the new text, so
    // that the old state does not win over it. The status stays as it is.
    if (found)
        mirrorChange(shapes, userId, "Asset", id, updatedAt, {{"content", content}, {"contentHistory", std::nullopt}});
    return found;
}

std::optional<std::string> assetStatus(Store& store, const std::string& userId, const std::string& id)
{
    const auto row = store.withDatabase([&](SQLite::Database& db) { return findAsset(db, userId, id); });
    return row ? std::optional<std::string>(row->status) : std::nullopt;
}

// The checkout plan is under way: engaged, with its report of two steps of five done. The launch
// plan was engaged without a step done, so the work list shows it though nothing is written yet.
void seedDemoPlans(ShapeLog& shapes, const std::string& userId)
{
    const ordered_json engaged{{"engagedAt", "2025-01-09T09:30:00.000Z"}, {"state", "active"}, {"done", 2}, {"total", 5}};
    const ordered_json launchEngaged{{"engagedAt", "2025-01-10T12:05:00.000Z"}, {"state", "active"}, {"done", 0}, {"total", 2}};
    // The budget plan is written without a work summary, unlike the two engaged plans after it.
    // The summary is passed as JSON text because it goes into a shape column.
    writePlanRow(shapes, userId, ordered_json::parse(budgetPlan));
    writePlanRow(shapes, userId, ordered_json::parse(designPlan), {{"workSummary", engaged.dump()}});
    writePlanRow(shapes, userId, ordered_json::parse(launchPlan), {{"workSummary", launchEngaged.dump()}});
}

void addDocumentRoutes(Router& router, Store& store, ShapeLog& shapes, DocumentGenerations& generations)
{
    // Runs before the routes are added, so no handler meets a database without its tables.
    store.withDatabase([](SQLite::Database& db) {
        ensureDocumentTables(db);
        seed(db);
    });
    const std::string asset = std::string(assetsPrefix) + "/{id}";
    const std::string task = std::string(tasksPrefix) + "/{id}";
    router.add("GET", "/api/private/mobile/documents/search", true, bound(store, searchDocuments));
    router.add("GET", assetsPrefix, true, bound(store, assetList));
    router.add("GET", asset, true, bound(store, assetDetailRoute));
    router.add("PUT", asset, true, bound(store, shapes, updateAsset));
    router.add("PUT", asset + "/favorite", true, bound(store, shapes, setAssetFavorite));
    router.add("POST", asset + "/rewrite", true, [&store, &shapes, &generations](const RouteRequest& request) {
        return rewriteAsset(store, shapes, generations, request);
    });
    router.add("POST", asset + "/cancel", true, [&store, &shapes, &generations](const RouteRequest& request) {
        return cancelGeneration(store, shapes, generations, request);
    });
    router.add("GET", asset + "/codebase-run", true, [&store, &generations](const RouteRequest& request) {
        // A scripted reply for this id goes first, before the asset is even looked up, so it can
        // answer for an id that has no row. Its body must be valid JSON, as the parse throws
        // otherwise.
        if (const std::optional<ScriptedReply> scripted = generations.takeCodebaseRun(request.params.at("id")))
            return jsonReply(scripted->status, ordered_json::parse(scripted->body));
        return codebaseRun(store, request);
    });
    router.add("GET", task + "/plan", true, [&shapes](const RouteRequest& request) { return taskPlan(shapes, request); });
    // Both edits go through touchingTask; the last argument says whether the reply holds a step
    // that has to be copied into the task's row, which is so only for the single step.
    router.add("PATCH", task + "/plan", true, touchingTask(store, shapes, editTaskPlan, false));
    router.add("PATCH", task + "/step", true, touchingTask(store, shapes, editTaskStep, true));
    router.add("POST", task + "/operationalization/stances", true,
               [&shapes](const RouteRequest& request) { return proposeStances(shapes, request); });
}

} // namespace keldra::devserver
