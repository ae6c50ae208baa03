/*
 * Plays the server side of a worker's life: register, claim, heartbeat, stop and complete. Each
 * request passes through workerCall, which checks the media type and the body before it runs the
 * handler under one lock. The handlers share a Workers record: registering enters a worker, its
 * first claim hands out an investigation and notes the id, and complete accepts just the ids noted
 * that way. Everything is kept per user and in memory, so one user's ids are unknown to another.
 */
#include "devserver/WorkerRoutes.h"

#include "devserver/RequestBody.h"
#include "devserver/Router.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr char cliMediaType[] = "application/vnd.keldra.cli.v1+json";
constexpr char waitingQuestion[] = "Where does the program decide which folder a plan step reads?";

// One instance is shared by all the routes. The handlers read and change the maps without locking,
// since workerCall already holds the lock; taking it again inside a handler would deadlock.
struct Workers {
    std::mutex lock;
    // Per user: worker id to whether its first claim was answered.
    std::map<std::string, std::map<std::string, bool>> claimed;
    // Per user, the investigation ids that claim has handed out.
    std::map<std::string, std::set<std::string>> investigations;
    // Counts across all users, so worker ids never repeat between them.
    int next = 0;
};

Reply data(ordered_json value)
{
    return jsonReply(200, ordered_json{{"data", std::move(value)}});
}

// An exact comparison: a missing header, or a list that merely includes the type, is answered with
// 406.
bool acceptsCLI(const RouteRequest& request)
{
    return request.http.get_header_value("Accept") == cliMediaType;
}

// Checks the media type and the body shape; the handler runs with the body under the lock.
template <class Handle>
RouteHandler workerCall(const std::shared_ptr<Workers>& workers, bool (*fits)(const ordered_json&), Handle handle)
{
    // The lambda holds its own shared_ptr, which keeps the state alive for as long as the router
    // keeps the route.
    return [workers, fits, handle](const RouteRequest& request) -> Reply {
        if (!acceptsCLI(request))
            return errorReply(406, "This route speaks " + std::string(cliMediaType) + ".", "NOT_ACCEPTABLE");
        const std::optional<ordered_json> body = objectBody(request);
        if (!body || !fits(*body))
            return errorReply(400, "Invalid request body", "BAD_REQUEST");
        const std::lock_guard hold(workers->lock);
        return handle(*workers, request, *body);
    };
}

// Each contains comes before the matching [], because reading a missing key of a const object is
// not allowed in nlohmann::json. Keep that order when adding fields.
bool fitsRegister(const ordered_json& body)
{
    return body.contains("device") && body["device"].is_object() && body.contains("label")
        && body["label"].is_string() && body.contains("capacity") && body["capacity"].is_number_integer()
        && body.contains("repository") && isRepositoryReading(body["repository"]) && body.contains("codex")
        && body["codex"].is_object();
}

bool fitsClaim(const ordered_json& body)
{
    return body.contains("repository") && isRepositoryReading(body["repository"]);
}

bool fitsHeartbeat(const ordered_json& body)
{
    return fitsClaim(body) && body.contains("attemptIds") && isStringList(body["attemptIds"]);
}

bool fitsComplete(const ordered_json& body)
{
    return body.contains("attemptId") && body["attemptId"].is_string() && body.contains("outcome")
        && body["outcome"].is_object() && body.contains("host") && body["host"].is_object();
}

// For stop, which needs no particular field; workerCall still wants the body to be an object.
bool fitsAnything(const ordered_json&)
{
    return true;
}

Reply unknownWorker()
{
    return errorReply(404, "No such worker", "NOT_FOUND");
}

Reply registerWorker(Workers& workers, const RouteRequest& request, const ordered_json&)
{
    const std::string id = "worker-standin-" + std::to_string(++workers.next);
    // False means that the first claim is still to come.
    workers.claimed[request.userId][id] = false;
    return data({{"worker", {{"id", id}, {"state", "online"}}}, {"heartbeatIntervalMs", 5000}});
}

Reply claim(Workers& workers, const RouteRequest& request, const ordered_json&)
{
    auto& mine = workers.claimed[request.userId];
    const auto worker = mine.find(request.params.at("id"));
    if (worker == mine.end())
        return unknownWorker();
    // exchange marks the worker as claimed and returns the old value: false the first time, which
    // goes on to the assignment, and true from then on, which answers null.
    if (std::exchange(worker->second, true))
        return data({{"assignment", nullptr}});
    // For "worker-standin-1" this is "investigation-worker-standin-1", the id the worker must
    // later name in its complete call.
    const std::string investigation = "investigation-" + worker->first;
    workers.investigations[request.userId].insert(investigation);
    return data({{"assignment", {{"investigationId", investigation}, {"attemptId", "attempt-" + worker->first},
        {"designRunId", "design-run-standin"}, {"question", waitingQuestion}}}});
}

Reply heartbeat(Workers& workers, const RouteRequest& request, const ordered_json&)
{
    if (!workers.claimed[request.userId].contains(request.params.at("id")))
        return unknownWorker();
    return data({{"worker", {{"id", request.params.at("id")}, {"state", "online"}}}, {"cancelAttemptIds", ordered_json::array()}});
}

// The worker stays in the map, so a repeated stop gets the same answer and not a 404.
Reply stop(Workers& workers, const RouteRequest& request, const ordered_json&)
{
    if (!workers.claimed[request.userId].contains(request.params.at("id")))
        return unknownWorker();
    return data({{"worker", {{"id", request.params.at("id")}, {"state", "stopped"}}}});
}

Reply complete(Workers& workers, const RouteRequest& request, const ordered_json& body)
{
    const std::string& id = request.params.at("id");
    // The id is not removed afterwards, so completing the same investigation twice is accepted
    // both times.
    if (!workers.investigations[request.userId].contains(id))
        return errorReply(404, "No such investigation", "NOT_FOUND");
    // An outcome without a "type" counts as answered.
    const bool failed = body["outcome"].value("type", "") == "failure";
    ordered_json investigation{{"id", id}, {"state", failed ? "failed" : "answered"}};
    if (failed)
        investigation["failure"] = {{"message", body["outcome"].value("message", "The investigation failed.")}};
    return data({{"delivery", "accepted"}, {"investigation", std::move(investigation)}});
}

} // namespace

void addWorkerRoutes(Router& router)
{
    const auto workers = std::make_shared<Workers>();
    const std::string base = "/api/private/cli/v1/";
    router.add("POST", base + "workers", true, workerCall(workers, fitsRegister, registerWorker));
    router.add("POST", base + "workers/{id}/claim", true, workerCall(workers, fitsClaim, claim));
    router.add("POST", base + "workers/{id}/heartbeat", true, workerCall(workers, fitsHeartbeat, heartbeat));
    router.add("POST", base + "workers/{id}/stop", true, workerCall(workers, fitsAnything, stop));
    router.add("POST", base + "investigations/{id}/complete", true, workerCall(workers, fitsComplete, complete));
}

} // namespace keldra::devserver
