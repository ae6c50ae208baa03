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

// The detail of one of the demo Threads: its stored identity with fixed text in every member the
// detail view reads, in the backend's forms (internet date-times for dates the client decodes,
// server timestamps for those it parses itself).
constexpr const char* threadDetailSample = R"json({
  "summary": "Budget review moved to Thursday; the slides are due Wednesday.",
  "memoryCount": 2,
  "ttsStatus": "none",
  "isFavorite": false,
  "nodes": [
    {"id": "node-email-1", "text": "Can we move the budget review to Thursday?", "type": "email",
     "metadata": {"from": "Dana Reyes <dana@example.com>", "to": "demo@keldra.local",
                  "subject": "Budget review", "date": "Thu, 02 Jan 2025 09:12:00 +0000",
                  "threadId": "18c2f0a9b7d4e1f3"}},
    {"id": "node-transcript-1", "text": "We agreed to draft the slides by Wednesday.", "type": "transcript",
     "metadata": {"file_name": "planning-sync.2025-01-03.m4a", "file_size": 5242880,
                  "content_type": "audio/mp4", "creation_date": "2025-01-03 10:00:00.000"}}
  ],
  "actions": [
    {"taskId": "task-demo-1", "title": "Draft the budget slides", "status": "TODO", "priority": "high",
     "dueDate": "2025-01-08T17:00:00Z", "updatedAt": "2025-01-03T10:30:00.000Z",
     "transcriptId": "mem-demo-1",
     "recommendation": {"id": "rec-demo-1", "section": "action", "rationale": "Due before the review.",
                        "reasoningTags": ["deadline"], "score": 0.82}}
  ],
  "currentStatus": {
    "state": "waiting", "headline": "Waiting on Dana to confirm Thursday",
    "explanation": "You proposed moving the budget review; Dana has not replied yet.",
    "likelyNextStep": {"text": "Dana confirms the new time", "actor": "other"},
    "evidence": [{"unitId": "node-email-1", "sourceId": "18c2f0a9b7d4e1f3", "nodeIds": ["node-email-1"]}],
    "asOf": "2025-01-03 10:30:00.000", "dismissed": false
  },
  "recommendedActions": [
    {"id": "ra-demo-1", "kind": "generated", "title": "Send Dana the draft agenda",
     "rationale": "A short agenda makes the Thursday slot easier to confirm.",
     "taskId": "task-demo-1", "status": "open", "priority": "medium", "role": "owner",
     "appliedPatterns": [{"patternId": "pat-agenda", "patternVersion": 3,
                          "explanation": "Agendas speed up scheduling replies."}]}
  ],
  "timeline": [
    {"eventId": "ev-demo-1", "sourceType": "email", "occurredAt": "2025-01-02 09:12:00.000",
     "title": "Budget review", "excerpts": [{"unitId": "node-email-1", "text": "move the budget review to Thursday"}]},
    {"eventId": "ev-demo-2", "sourceType": "transcript", "occurredAt": "2025-01-03 10:00:00.000",
     "title": "Planning sync", "excerpts": [{"unitId": "node-transcript-1"}]}
  ],
  "userStatus": "unset",
  "listSection": "action",
  "archived": false,
  "workUpdates": [
    {"id": "wu-demo-1", "kind": "decision", "actor": "user", "text": "Slides will cover Q1 only.",
     "occurredAt": "2025-01-03 11:00:00.000", "host": "cli", "hostSource": "client"}
  ],
  "work": {
    "linked": [
      {"id": "work-demo-1", "title": "Budget slides", "source": "checklist",
       "progress": {"done": 2, "total": 5}, "state": "active",
       "action": {"id": "task-demo-1", "title": "Draft the budget slides"},
       "devices": [{"label": "Demo laptop", "lastSeenAt": "2025-01-03 11:05:00.000"}], "looksDone": false}
    ],
    "snapshots": [{"id": "snap-demo-1", "title": "Slides outline", "kind": "draft", "createdAt": "2025-01-03 11:10:00.000"}]
  },
  "incomingMessages": [
    {"id": "in-demo-1", "matchKind": "reply", "direction": "received", "state": "new",
     "fromName": "Dana Reyes", "fromAddress": "dana@example.com", "subject": "Re: Budget review",
     "snippet": "Thursday works for me.", "sentAt": "2025-01-03T12:00:00Z",
     "gmailMessageId": "18c2f0a9b7d4e2a0", "gmailThreadId": "18c2f0a9b7d4e1f3",
     "providerId": "google", "accountEmail": "demo@keldra.local"}
  ],
  "userUpdates": [],
  "latestItem": {"kind": "timeline-event", "ref": "ev-demo-2"}
})json";

Reply threadDetail(const Store& store, const RouteRequest& request)
{
    const auto thread = store.thread(request.userId, request.params.at("id"));
    if (!thread)
        return errorReply(404, "Not found", "NOT_FOUND");
    ordered_json detail{{"id", thread->id}, {"subject", thread->subject}, {"createdAt", thread->createdAt}};
    detail.update(ordered_json::parse(threadDetailSample));
    return jsonReply(200, detail);
}

} // namespace

void addMobileRoutes(Router& router, Store& store)
{
    router.add("GET", "/api/private/mobile/bootstrap", true,
        [&store](const RouteRequest& request) { return bootstrap(store, request); });
    router.add("POST", "/api/private/mobile/assets/generate", true, generateAsset);
    router.add("GET", "/api/private/mobile/threads/{id}", true,
        [&store](const RouteRequest& request) { return threadDetail(store, request); });
}

} // namespace keldra::devserver
