#include "devserver/GenerationRoutes.h"

#include "devserver/DocumentRoutes.h"
#include "devserver/RequestBody.h"
#include "devserver/ShapeLog.h"
#include "devserver/Router.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// The document every generation writes: the stand-in has no model.
constexpr const char* generatedContent =
    "## Summary\n\nA first draft written for this action. Review it, then edit or send it.\n\n"
    "## Next steps\n\n- Check the facts and the dates.\n- Add anything the recipient needs to decide.\n";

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

bool isText(const ordered_json& object, const char* key)
{
    const auto member = object.find(key);
    return member != object.end() && member->is_string();
}

bool isCodebaseContext(const ordered_json& codebase)
{
    return codebase.is_object() && isText(codebase, "workerId") && isText(codebase, "missionRevision")
        && codebase.contains("expectedReading") && isRepositoryReading(codebase["expectedReading"]);
}

// The members the stand-in reads; the others are taken as they come.
bool isGenerationRequest(const ordered_json& body)
{
    if (!body.is_object() || !isText(body, "assetId") || !isText(body, "taskId")
        || body["assetId"].get_ref<const std::string&>().empty())
        return false;
    for (const char* key : {"actionId", "actionTitle"}) {
        if (body.contains(key) && !body[key].is_string())
            return false;
    }
    return !body.contains("codebase") || body["codebase"].is_null() || isCodebaseContext(body["codebase"]);
}

std::string textOr(const ordered_json& body, const char* key, const std::string& fallback)
{
    return isText(body, key) ? body[key].get<std::string>() : fallback;
}

// The new document's row reaches the shape service, where the document screen reads it.
void publishGeneratedAsset(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& assetId)
{
    for (const ShapeLog::Row& row : assetShapeRows(store, userId)) {
        const auto id = row.find("id");
        if (id != row.end() && id->second == assetId)
            shapes.upsert(userId, "Asset", row);
    }
}

Reply generateAsset(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = ordered_json::parse(request.http.body, nullptr, false);
    if (!isGenerationRequest(body))
        return errorReply(400, "Invalid request body", "BAD_REQUEST");
    const auto assetId = body["assetId"].get<std::string>();
    createGeneratedAsset(store, request.userId, assetId, body["taskId"].get<std::string>(), textOr(body, "actionId", ""),
        textOr(body, "actionTitle", "Untitled"), generatedContent);
    publishGeneratedAsset(store, shapes, request.userId, assetId);
    const ordered_json codebase = body.contains("codebase") ? body["codebase"] : ordered_json();
    return eventStreamReply(generationEvents(assetId, codebase));
}

} // namespace

void addGenerationRoutes(Router& router, Store& store, ShapeLog& shapes)
{
    router.add("POST", "/api/private/mobile/assets/generate", true,
        [&store, &shapes](const RouteRequest& request) { return generateAsset(store, shapes, request); });
}

} // namespace keldra::devserver
