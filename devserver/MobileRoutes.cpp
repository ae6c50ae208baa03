/*
 * Answers the mobile routes for start-up data, profile figures and workspaces as JSON. The
 * start-up answer is put together from the store, the workspaces from the shape log's synced rows,
 * and the figures are constants. Optional values are left out of an object instead of being sent
 * as null, and ordered_json keeps members in the order they are added.
 */
#include "devserver/MobileRoutes.h"

#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <cstddef>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// A value that is set is written even when it is 0 or an empty text; only an unset one leaves its
// key out.
template <typename T>
void putOptional(ordered_json& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object[key] = *value;
}

ordered_json profileJSON(const Store::User& user)
{
    ordered_json profile{{"id", user.id}};
    putOptional(profile, "firstName", user.firstName);
    putOptional(profile, "lastName", user.lastName);
    putOptional(profile, "email", user.email);
    putOptional(profile, "picture", user.picture);
    return profile;
}

ordered_json recentJSON(const Store::Recent& recent)
{
    ordered_json item{{"type", recent.type}, {"id", recent.id}};
    putOptional(item, "title", recent.title);
    putOptional(item, "snippet", recent.snippet);
    putOptional(item, "messageCount", recent.messageCount);
    item["isFavorite"] = recent.isFavorite;
    putOptional(item, "updatedAt", recent.updatedAt);
    return item;
}

Reply bootstrap(const Store& store, const RouteRequest& request)
{
    // An account the store does not know is answered with 404 before its recents or thread count
    // are read.
    const auto user = store.user(request.userId);
    if (!user)
        return errorReply(404, "Not found", "NOT_FOUND");
    ordered_json recents = ordered_json::array();
    for (const Store::Recent& recent : store.recents(request.userId))
        recents.push_back(recentJSON(recent));
    return jsonReply(200,
        ordered_json{{"profile", profileJSON(*user)}, {"recents", std::move(recents)},
            {"threadCount", store.threadCount(request.userId)}, {"config", ordered_json::object()},
            {"appMinVersion", "1.0.0"}});
}

// One read with this limit supplies the whole answer; no further page is fetched.
constexpr std::size_t maxWorkspaces = 1000;

// The user's workspaces as their synced rows hold them, so that both agree.
Reply workspaces(const ShapeLog& shapes, const RouteRequest& request)
{
    ordered_json items = ordered_json::array();
    const ShapeLog::Page page = shapes.read({request.userId, "Workspace", std::nullopt, {}}, -1, maxWorkspaces);
    for (const ShapeLog::Operation& operation : page.operations) {
        ordered_json item;
        // The log holds texts, and isFavorite alone is turned into a boolean:
        // {"id":"w1","isFavorite":"true"} becomes {"id":"w1","isFavorite":true}. A text other than
        // "true" gives false.
        for (const auto& [column, value] : operation.value) {
            if (!value)
                continue;
            if (column == "isFavorite")
                item[column] = *value == "true";
            else
                item[column] = *value;
        }
        items.push_back(std::move(item));
    }
    return jsonReply(200, ordered_json{{"items", std::move(items)}});
}

// Fixed figures: the stand-in counts nothing.
Reply profileStats()
{
    // The figures agree with one another: 9 completed, 2 in progress and 4 to do make the total of
    // 15, and tasksCompleted repeats the 9. array() keeps the outer lists arrays, while nlohmann
    // makes objects of the inner lists of key and value pairs.
    return jsonReply(200, ordered_json{{"consistencyScore", 0.82}, {"dayStreak", 4}, {"timeSavedHours", 6.5},
        {"activityHistory", ordered_json::array({{{"date", "2026-12-18T00:00:00Z"}, {"count", 5}},
                                                 {{"date", "2026-12-19T00:00:00Z"}, {"count", 3}}})},
        {"activeDaysCount", 21}, {"draftsCreated", 12}, {"tasksCompleted", 9}, {"memoriesSaved", 14},
        {"milestones", ordered_json::array({{{"id", "first-memory"}, {"icon", "waveform"},
                                             {"label", "First memory"}, {"isEarned", true}}})},
        {"memberSince", "2026-01-05T09:00:00Z"}, {"planName", "Pro"},
        {"taskStats", {{"total", 15}, {"completed", 9}, {"inProgress", 2}, {"todo", 4}}}});
}

} // namespace

// The handlers hold references to the store and the shape log, so both must live as long as the
// router can call them.
void addMobileRoutes(Router& router, Store& store, const ShapeLog& shapes)
{
    router.add("GET", "/api/private/mobile/bootstrap", true,
        [&store](const RouteRequest& request) { return bootstrap(store, request); });
    router.add("GET", "/api/private/mobile/profile/stats", true, [](const RouteRequest&) { return profileStats(); });
    router.add("GET", "/api/private/mobile/workspaces", true,
        [&shapes](const RouteRequest& request) { return workspaces(shapes, request); });
}

} // namespace keldra::devserver
