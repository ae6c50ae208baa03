/*
 * Creates assets and tasks from posted JSON. Both handlers parse and check the whole body before
 * the first write, so a refused request leaves nothing behind; they then make the id, write the
 * rows and answer with the same values. An asset goes to the store and to the shape log through
 * createAssetRows(), which other code can call with an id of its own, while a task is written to
 * the shape log alone. A new notebook also gets its first cell through the notebook rows.
 */
#include "devserver/CreationRoutes.h"

#include "devserver/Crypto.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/NotebookCellRoutes.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/Reply.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <set>


namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

Reply invalid()
{
    return errorReply(400, "The request body is not valid.", "invalid_body");
}

// The text under `key`: a string, absent when allowed; anything else is invalid.
bool readText(const ordered_json& body, const char* key, bool required, std::optional<std::string>& out)
{
    const auto found = body.find(key);
    // Null counts as absent, and `out` is then left as it was. A required text that reads true is
    // therefore set, which lets the callers dereference it; an empty string passes.
    if (found == body.end() || found->is_null())
        return !required;
    if (!found->is_string())
        return false;
    out = found->get<std::string>();
    return true;
}

// A document asked for as one kind of writing (its tag) is filed as that kind, when the asset kind
// table has it, so its screen shows the kind: a "brief" document is a brief.
std::string filedKind(const std::string& assetType, const std::optional<std::string>& tags)
{
    // ("document", "brief") becomes "brief"; ("document", "email") stays "document", and so does
    // the tag "brief,review", because the whole text must match. Another asset type is kept
    // whatever its tag.
    static const std::set<std::string> kinds{"brief", "summary", "proposal", "minutes", "report",
                                             "outline", "creative", "review", "slides"};
    return assetType == "document" && tags && kinds.count(*tags) ? *tags : assetType;
}

Reply createAsset(Store& store, ShapeLog& shapes, NotebookShapeRows& notebooks, const RouteRequest& request)
{
    // With exceptions off, text that is not JSON gives a discarded value, which fails is_object()
    // below before a key is looked up.
    const ordered_json body = ordered_json::parse(request.http.body, nullptr, false);
    std::optional<std::string> title, content, assetType, tags;
    if (!body.is_object() || !readText(body, "title", true, title) || !readText(body, "content", true, content)
        || !readText(body, "assetType", true, assetType) || !readText(body, "tags", false, tags))
        return invalid();
    // The filed kind replaces the asked one before anything is stored, so rows and reply agree on
    // it; the tag itself is stored unchanged.
    assetType = filedKind(*assetType, tags);
    const std::string id = crypto::newId("asset-");
    const std::string createdAt = createAssetRows(store, shapes, request.userId, id, *assetType, *title, *content, tags);
    // A new notebook starts with one empty Python cell.
    if (*assetType == notebookAssetKind)
        notebooks.insertCell(request.userId, id, std::nullopt, true, "python", "");
    return jsonReply(200, {{"id", id}, {"title", *title}, {"assetType", *assetType}, {"createdAt", createdAt}});
}

// The kinds of work a planned task can deliver, as the planner names them.
constexpr std::array<const char*, 16> deliverables{"email", "summary", "proposal", "minutes", "analysis", "report",
    "brief", "campaign", "article", "strategy", "outline", "creative", "design", "review", "slides", "launch"};

// The list is built from the table that is searched, so the message follows a change of it.
Reply unknownDeliverable(const std::string& deliverable)
{
    std::string named;
    for (const char* known : deliverables)
        named += (named.empty() ? "" : ", ") + std::string(known);
    return errorReply(400, "Unknown deliverable \"" + deliverable + "\"; name one of " + named + ".", "invalid_deliverable");
}

Reply createTask(ShapeLog& shapes, const RouteRequest& request)
{
    const ordered_json body = ordered_json::parse(request.http.body, nullptr, false);
    std::optional<std::string> title, deliverable, origin, priority;
    if (!body.is_object() || !readText(body, "title", true, title) || !readText(body, "deliverable", false, deliverable)
        || !readText(body, "origin", false, origin) || !readText(body, "priority", false, priority))
        return invalid();
    // The search compares texts, as *deliverable is a std::string, and letter case counts: "Email"
    // is refused.
    if (deliverable && std::find(deliverables.begin(), deliverables.end(), *deliverable) == deliverables.end())
        return unknownDeliverable(*deliverable);
    const std::string id = crypto::newId("task-");
    const std::string createdAt = internetNow();
    // Row values are text or null, hence "false" in quotes here and a real boolean in the reply. A
    // missing priority is null in both.
    shapes.upsert(request.userId, "Task",
                  {{"id", id}, {"name", *title}, {"status", "pending"}, {"priority", priority},
                   {"isFavorite", "false"}, {"createdAt", createdAt}, {"updatedAt", createdAt},
                   {"deletedAt", std::nullopt}});
    return jsonReply(200, {{"id", id}, {"title", *title}, {"priority", priority ? ordered_json(*priority) : nullptr},
                           {"tags", ordered_json::array()}, {"dueDate", nullptr}, {"isCompleted", false},
                           {"hasProgress", false}, {"isFavorite", false}, {"status", "pending"},
                           {"updatedAt", createdAt}, {"createdAt", createdAt}});
}

} // namespace

std::string createAssetRows(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& id,
                            const std::string& assetType, const std::string& title, const std::string& content,
                            const std::optional<std::string>& tags)
{
    // One instant serves as creation and update time and is returned, so the caller's reply
    // matches the row.
    const std::string createdAt = internetNow();
    storeAsset(store, userId, {id, std::nullopt, std::nullopt, assetType, title, content});
    // Rows carry text, so the object that marks the notebook's storage is dumped:
    // {"notebook":{"storage":...}}. Other kinds get null.
    const std::optional<std::string> data = assetType == notebookAssetKind
        ? std::optional<std::string>(ordered_json{{"notebook", {{"storage", notebookCellStorage}}}}.dump())
        : std::nullopt;
    shapes.upsert(userId, "Asset",
                  {{"id", id}, {"assetType", assetType}, {"title", title}, {"tags", tags}, {"content", content},
                   {"data", data}, {"isFavorite", "false"}, {"createdAt", createdAt}, {"updatedAt", createdAt},
                   {"deletedAt", std::nullopt}});
    return createdAt;
}

// The handlers hold references, so the store, the log and the notebook rows must outlive the
// router.
void addCreationRoutes(Router& router, Store& store, ShapeLog& shapes, NotebookShapeRows& notebooks)
{
    router.add("POST", "/api/private/mobile/assets", true, [&store, &shapes, &notebooks](const RouteRequest& request) {
        return createAsset(store, shapes, notebooks, request);
    });
    router.add("POST", "/api/private/mobile/tasks", true,
               [&shapes](const RouteRequest& request) { return createTask(shapes, request); });
}

} // namespace keldra::devserver
