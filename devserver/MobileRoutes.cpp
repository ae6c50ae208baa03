#include "devserver/MobileRoutes.h"

#include "devserver/Router.h"
#include "devserver/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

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

std::string dataLine(const ordered_json& event)
{
    return "data: " + event.dump();
}

// A generation that is acknowledged and then completes, written with every line ending a client meets:
// LF, CRLF and, between two progress lines, a lone CR.
std::vector<std::string> generationEvents(const std::string& assetId, const ordered_json& codebase)
{
    std::vector<std::string> pieces{
        ": generation accepted\n\nevent: step\r\n" + dataLine({{"type", "step"}, {"step", "Reading the task"}})
            + "\r\n\r\n",
        dataLine({{"type", "started"}, {"assetId", assetId}}) + "\n\n",
    };
    if (codebase.is_object()) {
        pieces.push_back(dataLine({{"type", "workflow_started"}, {"assetId", assetId},
                             {"workflowId", "wf-" + assetId}, {"designRevision", codebase.at("missionRevision")},
                             {"worker", {{"id", codebase.at("workerId")}, {"reading", codebase.at("expectedReading")}}}})
            + "\n\n");
    }
    pieces.push_back(dataLine({{"type", "step"}, {"step", "Drafting the document"}}) + "\r"
        + dataLine({{"type", "step"}, {"step", "Reviewing the draft"}}) + "\n\n");
    pieces.push_back(dataLine({{"type", "asset"}, {"asset", {{"id", assetId}}}}) + "\r\n\r\n");
    pieces.push_back(dataLine({{"type", "done"}}) + "\n\n");
    return pieces;
}

bool isCodebaseContext(const ordered_json& codebase)
{
    return codebase.is_object() && codebase.contains("workerId") && codebase["workerId"].is_string()
        && codebase.contains("missionRevision") && codebase["missionRevision"].is_string()
        && codebase.contains("expectedReading") && codebase["expectedReading"].is_object();
}

Reply generateAsset(const RouteRequest& request)
{
    const auto body = ordered_json::parse(request.http.body, nullptr, false);
    if (!body.is_object() || !body.contains("assetId") || !body["assetId"].is_string()
        || body["assetId"].get_ref<const std::string&>().empty())
        return errorReply(400, "Invalid request body", "BAD_REQUEST");
    ordered_json codebase;
    if (body.contains("codebase") && !body["codebase"].is_null()) {
        if (!isCodebaseContext(body["codebase"]))
            return errorReply(400, "Invalid request body", "BAD_REQUEST");
        codebase = body["codebase"];
    }
    return eventStreamReply(generationEvents(body["assetId"].get<std::string>(), codebase));
}

} // namespace

void addMobileRoutes(Router& router, Store& store)
{
    router.add("GET", "/api/private/mobile/bootstrap", true,
        [&store](const RouteRequest& request) { return bootstrap(store, request); });
    router.add("POST", "/api/private/mobile/assets/generate", true, generateAsset);
}

} // namespace keldra::devserver
