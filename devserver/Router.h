#pragma once

#include "devserver/Reply.h"

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace httplib {
struct Request;
}

namespace keldra::devserver {

// Passes a body's pieces to the sink in order; false when the sink or the connection gave up.
using BodySink = std::function<bool(const char* data, std::size_t size)>;
using BodyReceiver = std::function<bool(const BodySink& sink)>;

struct RouteRequest {
    const httplib::Request& http;
    std::map<std::string, std::string> params; // from the pattern's "{name}" segments
    std::string userId;                        // the token's user; empty on routes without authorisation
    // Set where the body is still on the connection (storage uploads); else `http.body` holds it.
    BodyReceiver receiveBody;
};

using RouteHandler = std::function<Reply(const RouteRequest&)>;

// Matches a method and a path as sent (percent-encoded) against patterns such as
// "/api/private/mobile/threads/{id}". The path is split before its segments are decoded, so an
// identifier holding an encoded "/" stays one segment. A last segment "{name...}" takes the rest of
// the path (one segment or more). HEAD uses GET's routes.
class Router {
public:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        bool requiresAuth = true;
        RouteHandler handler;
    };

    struct Match {
        const Route* route;
        std::map<std::string, std::string> params;
    };

    void add(std::string method, const std::string& pattern, bool requiresAuth, RouteHandler handler);
    std::optional<Match> find(const std::string& method, const std::string& path) const;

private:
    std::vector<Route> routes_;
};

} // namespace keldra::devserver
