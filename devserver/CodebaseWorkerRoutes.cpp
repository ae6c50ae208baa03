/*
 * Serves a fixed list of two codebase workers, one paused and one online, as JSON, and looks up a
 * worker's label by id from the same table. Heartbeats are stored as ages and turned into
 * timestamps on each request, so they keep their distance from the clock.
 */
#include "devserver/CodebaseWorkerRoutes.h"

#include "devserver/ChatAnswers.h"
#include "devserver/Router.h"

#include <nlohmann/json.hpp>

#include <array>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

struct ListedWorker {
    const char* id;
    const char* label;
    const char* status;
    const char* pauseReason; // null when running
    const char* branch;      // null on a detached head
    const char* commit;
    // An age, not a time: 90 seconds gives a heartbeat a minute and a half before the request's
    // now.
    std::chrono::seconds seenAgo;
    bool ready;
};

constexpr std::array<ListedWorker, 2> listedWorkers{{
    {"worker-build-box", "Build box", "paused", "checkout_changed", nullptr, "5d41402abc4b2a76b9719d911017c592",
        std::chrono::hours(2), false},
    {"worker-dana-desktop", "Dana's desktop", "online", nullptr, "main", "9e107d9d372bb6826bd81d3542a419d6",
        std::chrono::seconds(90), true},
}};

constexpr char listedRepository[] = "github.com/acme/shop";

ordered_json workerJSON(const ListedWorker& worker, std::chrono::system_clock::time_point now)
{
    // A detached head is sent as an explicit null branch, whereas a missing pauseReason is left
    // out.
    const ordered_json branch = worker.branch ? ordered_json(worker.branch) : ordered_json();
    ordered_json json{{"id", worker.id}, {"label", worker.label}, {"status", worker.status}};
    if (worker.pauseReason)
        json["pauseReason"] = worker.pauseReason;
    json["repository"] = {{"identity", listedRepository}, {"branch", branch}};
    json["currentReading"] = {{"identity", listedRepository}, {"branch", branch}, {"commit", worker.commit},
        {"treeFingerprint", std::string("tree-") + worker.id}};
    json["lastHeartbeatAt"] = chatTimestamp(now - worker.seenAgo);
    json["ready"] = worker.ready;
    return json;
}

} // namespace

void addCodebaseWorkerRoutes(Router& router, std::function<std::chrono::system_clock::time_point()> clock)
{
    router.add("GET", "/api/private/mobile/codebase/workers", true, [clock](const RouteRequest&) {
        // An empty clock falls back to the system time. Reading it once gives both workers the
        // same now.
        const auto now = clock ? clock() : std::chrono::system_clock::now();
        ordered_json workers = ordered_json::array();
        for (const ListedWorker& worker : listedWorkers)
            workers.push_back(workerJSON(worker, now));
        return jsonReply(200, ordered_json{{"workers", std::move(workers)}});
    });
}

std::optional<std::string> listedWorkerLabel(const std::string& workerId)
{
    for (const ListedWorker& worker : listedWorkers) {
        // Compares text, since workerId is a std::string. An id not in the table falls through to
        // nullopt.
        if (workerId == worker.id)
            return worker.label;
    }
    return std::nullopt;
}

} // namespace keldra::devserver
