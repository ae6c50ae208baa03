/*
 * Registers devices for users, queues pushes per device and serves each queue as a live event
 * stream. send puts a formatted event on the queue of each matching device, and the reply's
 * produce callback takes one piece per call through next. Handlers and senders share the table
 * under its mutex. The stream route accepts only a device that is already in the table.
 */
#include "devserver/PushRoutes.h"

#include "devserver/Reply.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/StopSignal.h"

#include <chrono>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

constexpr std::chrono::milliseconds pushPollPause{100};
// With the pause above, a quiet stream gets its keep-alive after about 10 seconds (100 polls of
// 100 ms).
constexpr int pushPollsBeforeKeepAlive = 100;

Reply registerPushDevice(PushTable& pushes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("deviceToken") || !(*body)["deviceToken"].is_string()
        || (*body)["deviceToken"].get<std::string>().empty())
        return badRequest();
    pushes.registerDevice(request.userId, (*body)["deviceToken"].get<std::string>());
    return jsonReply(200, ordered_json{{"success", true}});
}

Reply pushStream(PushTable& pushes, StopSignal& stopping, const RouteRequest& request)
{
    const std::string token = request.params.at("deviceToken");
    // Checked before open, which would otherwise create an entry for an unknown token.
    if (!pushes.deviceOwner(token))
        return notFound();
    const std::uint64_t stream = pushes.open(token);
    Reply reply = eventStreamReply({});
    // The pieces come from produce, so the fixed list stays empty and its mode is turned off. The
    // callback outlives this call and therefore copies the token and stream number; the table and
    // the stop signal must outlive the reply.
    reply.streamed = false;
    reply.produce = [&pushes, &stopping, token, stream] { return pushes.next(token, stream, stopping); };
    return reply;
}

} // namespace

int PushTable::send(const std::string& userId, const ordered_json& push)
{
    std::lock_guard lock(mutex_);
    int reached = 0;
    for (auto& [token, device] : devices_) {
        if (device.userId != userId)
            continue;
        // dump() without indent gives one line with line breaks escaped, so a single data field
        // holds the push; the blank line ends the event.
        device.waiting.push_back("data: " + push.dump() + "\n\n");
        ++reached;
    }
    return reached;
}

bool PushTable::registerDevice(const std::string& userId, const std::string& deviceToken)
{
    std::lock_guard lock(mutex_);
    devices_[deviceToken].userId = userId;
    return true;
}

std::optional<std::string> PushTable::deviceOwner(const std::string& deviceToken)
{
    std::lock_guard lock(mutex_);
    const auto found = devices_.find(deviceToken);
    if (found == devices_.end())
        return std::nullopt;
    return found->second.userId;
}

std::uint64_t PushTable::open(const std::string& deviceToken)
{
    std::lock_guard lock(mutex_);
    // Numbers grow from 1 across all devices, so after a second open (2) a call of next with
    // stream 1 returns none. The queue stays with the device and the new stream goes on from it.
    return devices_[deviceToken].stream = ++streams_;
}

std::optional<std::string> PushTable::next(const std::string& deviceToken, std::uint64_t stream, StopSignal& stopping)
{
    for (int polls = 0; polls < pushPollsBeforeKeepAlive; ++polls) {
        {
            std::lock_guard lock(mutex_);
            Device& device = devices_[deviceToken];
            if (device.stream != stream)
                return std::nullopt;
            if (!device.waiting.empty()) {
                std::string piece = std::move(device.waiting.front());
                device.waiting.pop_front();
                return piece;
            }
        }
        // Waits outside the lock so that send and open can run between polls; a false result ends
        // the stream.
        if (!stopping.waitFor(pushPollPause))
            return std::nullopt;
    }
    return std::string(": keep-alive\n\n");
}

void addPushRoutes(Router& router, PushTable& pushes, StopSignal& stopping)
{
    router.add("POST", "/api/private/providers/apn/register", true,
        [&pushes](const RouteRequest& request) { return registerPushDevice(pushes, request); });
    router.add("GET", "/api/private/providers/apn/events/{deviceToken}", true,
        [&pushes, &stopping](const RouteRequest& request) { return pushStream(pushes, stopping, request); });
}

} // namespace keldra::devserver
