#pragma once

#include <nlohmann/json.hpp>

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace keldra::devserver {

class Router;
class StopSignal;

// The devices registered for pushes and the pushes waiting for each. A push for a user goes to
// every device that user registered; the latest stream of a device reads its pushes, and an
// earlier one ends.
class PushTable {
public:
    // Queues the push (title, body, category, userInfo) for the user's devices; how many it reached.
    int send(const std::string& userId, const nlohmann::ordered_json& push);
    bool registerDevice(const std::string& userId, const std::string& deviceToken);
    std::optional<std::string> deviceOwner(const std::string& deviceToken);

    // A new stream of the device; earlier ones end at their next piece.
    std::uint64_t open(const std::string& deviceToken);
    // The stream's next piece: a waiting push as one event, or a keep-alive comment after a quiet
    // while; none once the stream was replaced or the server stops.
    std::optional<std::string> next(const std::string& deviceToken, std::uint64_t stream, StopSignal& stopping);

private:
    struct Device {
        std::string userId;
        std::deque<std::string> waiting;
        std::uint64_t stream = 0;
    };

    std::mutex mutex_;
    std::map<std::string, Device> devices_;
    std::uint64_t streams_ = 0;
};

// "/api/private/providers/apn/register" (a text "deviceToken" answers {"success": true}) and the
// device's push stream "/api/private/providers/apn/events/{deviceToken}" (404 for a device never
// registered).
void addPushRoutes(Router& router, PushTable& pushes, StopSignal& stopping);

} // namespace keldra::devserver
