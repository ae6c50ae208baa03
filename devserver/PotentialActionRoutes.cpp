/*
 * Lists the action items in a memory's minutes and turns a chosen one into a task. Both routes
 * read the items afresh from the memory's stored JSON through actionItemsOf, then look in
 * memory_action_tasks for the task an item already became. The client picks an item by its index,
 * but the table remembers it by its text. Taking an item records it inside the database callback
 * first, and the new task goes to the "Task" shape and the adapter items only after that callback
 * has returned.
 */
#include "devserver/PotentialActionRoutes.h"

#include "devserver/AdapterRoutes.h"
#include "devserver/Crypto.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/MemoryRows.h"
#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <charconv>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// Both handlers read the memory's id by the placeholder name "id", so the two must change
// together.
constexpr const char* actionsPath = "/api/private/mobile/memories/{id}/potential-actions";

// The task each taken item became, by the item's text: a new summary brings new items.
constexpr const char* takenActionsSchema = R"sql(
CREATE TABLE IF NOT EXISTS memory_action_tasks (
    memory_id TEXT NOT NULL,
    item_text TEXT NOT NULL,
    task_id TEXT NOT NULL,
    draft_asset_id TEXT,
    PRIMARY KEY (memory_id, item_text)
);
INSERT OR IGNORE INTO memory_action_tasks (memory_id, item_text, task_id, draft_asset_id) VALUES
    ('mem-demo-1', 'Draft the budget slides', 'task-demo-1', 'asset-demo-email');
)sql";

// The Threads the demo meeting belongs to: one whose recommended action opens, one whose action was
// taken elsewhere meanwhile (opening it answers 409) and one without an action.
const ordered_json& demoThreadSuggestions()
{
    // Parsed once, on the first call, and shared from then on; potentialActions puts a copy into
    // its reply.
    static const ordered_json suggestions = ordered_json::parse(R"json([
        {"threadId": "thr-demo-1", "subject": "Quarterly planning", "section": "action",
         "action": {"id": "ra-demo-2", "title": "Book a room for Thursday"}},
        {"threadId": "thr-demo-2", "subject": "Hiring a designer", "section": "action",
         "action": {"id": "ra-demo-gone", "title": "Ask Dana for the old slides"}},
        {"threadId": "thr-demo-3", "subject": "Office move", "section": "other"}
    ])json");
    return suggestions;
}

// The action items of the memory's minutes, none when it has no minutes or no such memory.
std::optional<std::vector<std::string>> actionItemsOf(SQLite::Database& db, const std::string& userId,
    const std::string& memoryId)
{
    // The user is part of the condition, so another user's memory looks the same as one that does
    // not exist.
    SQLite::Statement row(db, "SELECT meeting FROM memories WHERE id = ? AND user_id = ?");
    row.bind(1, memoryId);
    row.bind(2, userId);
    // No value means no such memory, which the callers turn into 404. An empty list means a memory
    // without items, which is a normal answer.
    if (!row.executeStep())
        return std::nullopt;
    std::vector<std::string> items;
    // With exceptions turned off, malformed JSON gives a discarded value. Like the null used for
    // an empty column, it is not an object, so the check below ends with no items.
    const auto meeting = row.getColumn(0).isNull() ? ordered_json()
                                                   : ordered_json::parse(row.getColumn(0).getString(), nullptr, false);
    // The order matters: contains() must come before the const operator[], which requires the key
    // to exist, and value() below throws on anything but an object.
    if (!meeting.is_object() || !meeting.contains("minutes") || !meeting["minutes"].is_object())
        return items;
    for (const auto& item : meeting["minutes"].value("actionItems", ordered_json::array())) {
        // Entries that are not text are skipped and take no index: from ["A", 5, "B"], "B" gets
        // index 1. Listing and taking both use this function, so their indexes agree.
        if (item.is_string())
            items.push_back(item.get<std::string>());
    }
    return items;
}

// Finds the task an item became and, where there is one, its draft asset. The table has no user
// column, so callers must first have found the memory through actionItemsOf, which checks its
// owner.
std::optional<std::pair<std::string, std::optional<std::string>>> takenTask(SQLite::Database& db,
    const std::string& memoryId, const std::string& text)
{
    SQLite::Statement row(db, "SELECT task_id, draft_asset_id FROM memory_action_tasks WHERE memory_id = ? AND item_text = ?");
    row.bind(1, memoryId);
    row.bind(2, text);
    if (!row.executeStep())
        return std::nullopt;
    return std::pair{row.getColumn(0).getString(), optionalText(row.getColumn(1))};
}

Reply potentialActions(Store& store, const RouteRequest& request)
{
    const std::string& memoryId = request.params.at("id");
    // The return type is spelled out because the callback returns both nullopt and a JSON value.
    const auto reply = store.withDatabase([&](SQLite::Database& db) -> std::optional<ordered_json> {
        const auto items = actionItemsOf(db, request.userId, memoryId);
        if (!items)
            return std::nullopt;
        ordered_json listed = ordered_json::array();
        for (std::size_t index = 0; index < items->size(); ++index) {
            ordered_json item{{"index", index}, {"text", (*items)[index]}};
            // An item not yet taken simply has no "taskId". Two items with the same text share one
            // row, so once either is taken both show the same task.
            if (const auto taken = takenTask(db, memoryId, (*items)[index])) {
                item["taskId"] = taken->first;
                if (taken->second)
                    item["draftAssetId"] = *taken->second;
            }
            listed.push_back(std::move(item));
        }
        const bool demo = memoryId == "mem-demo-1";
        // Only the demo memory has threads, while "threadsBuilt" depends on the items alone:
        // another memory with items answers true with an empty list.
        return ordered_json{{"items", std::move(listed)},
            {"threads", demo ? demoThreadSuggestions() : ordered_json::array()}, {"threadsBuilt", !items->empty()}};
    });
    return reply ? jsonReply(200, *reply) : errorReply(404, "Memory not found", "NOT_FOUND");
}

// Accepts a text only if the whole of it is a decimal number that fits: "2" gives 2, while "",
// "-1", "2x" and a number too large for size_t give no value.
std::optional<std::size_t> itemIndex(const std::string& text)
{
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), index);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return index;
}

// A new task for the item, made the way the program's lists and task screen read one.
ShapeLog::Row newItemTask(const std::string& memoryId, const std::string& text)
{
    // Read once, so that "createdAt" and "updatedAt" are equal on a new task.
    const std::string now = internetNow();
    return {{"id", crypto::newId("task-")}, {"name", text}, {"description", "From a memory's action items."},
        {"status", "todo"}, {"priority", "medium"}, {"transcriptId", memoryId}, {"isFavorite", "false"},
        {"generation", "1"}, {"createdAt", now}, {"updatedAt", now}, {"deletedAt", std::nullopt}};
}

// Takes the item as a task: once per item, so taking it again answers the same task. An index the
// current items do not have is no longer available (409).
Reply takeItem(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const std::string& memoryId = request.params.at("id");
    const auto index = itemIndex(request.params.at("index"));
    // A malformed index is answered before the database is touched, and with 404; 409 is kept for
    // a well-formed index beyond the list.
    if (!index)
        return errorReply(404, "Not found", "NOT_FOUND");
    // Filled only when a new task is made, so it also tells the code after the callback whether
    // there is anything to publish.
    std::optional<ShapeLog::Row> created;
    const Reply reply = store.withDatabase([&](SQLite::Database& db) {
        const auto items = actionItemsOf(db, request.userId, memoryId);
        if (!items)
            return errorReply(404, "Memory not found", "NOT_FOUND");
        // The items may have changed since the client listed them. With two items left, index 2
        // ends here.
        if (*index >= items->size())
            return errorReply(409, "That action is no longer available.", "CONFLICT");
        const std::string& text = (*items)[*index];
        // Repeating the request answers the first task's id and leaves "created" empty, so nothing
        // is published a second time.
        if (const auto taken = takenTask(db, memoryId, text))
            return jsonReply(200, ordered_json{{"taskId", taken->first}});
        created = newItemTask(memoryId, text);
        // The primary key is memory and text, so the lookup above must come first: a second insert
        // for the same item would throw. The draft column is left NULL.
        SQLite::Statement insert(db, "INSERT INTO memory_action_tasks (memory_id, item_text, task_id) VALUES (?, ?, ?)");
        insert.bind(1, memoryId);
        insert.bind(2, text);
        insert.bind(3, *created->at("id"));
        insert.exec();
        return jsonReply(200, ordered_json{{"taskId", *created->at("id")}});
    });
    if (created) {
        // The id published here is the one just recorded and answered, so the client can look the
        // task up by it.
        shapes.upsert(request.userId, "Task", *created);
        addAdapterItems(store, request.userId, "task", {*created}, "name");
    }
    return reply;
}

} // namespace

void addPotentialActionRoutes(Router& router, Store& store, ShapeLog& shapes)
{
    // Runs each time the routes are added. The script creates its table only if it is missing and
    // ignores a seed row that is already there, so an existing database keeps its rows.
    store.withDatabase([](SQLite::Database& db) {
        ensureMemoryTables(db);
        db.exec(takenActionsSchema);
    });
    router.add("GET", actionsPath, true, [&store](const RouteRequest& request) { return potentialActions(store, request); });
    router.add("POST", std::string(actionsPath) + "/{index}/take", true,
        [&store, &shapes](const RouteRequest& request) { return takeItem(store, shapes, request); });
}

} // namespace keldra::devserver
