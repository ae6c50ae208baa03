/*
 * Finds the route for a method and a path. add and find split their text with the same splitPath,
 * so patterns and requests are compared as decoded segments, and matchSegments collects the
 * parameters. Routes are tried in the order they were added and the first match wins. Nothing is
 * locked and a Match points into the route list, so routes must be added before lookups begin.
 */
#include "devserver/Router.h"

#include <stdexcept>

namespace keldra::devserver {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Percent-decodes one segment; a "%" not followed by two hex digits stays as it is.
std::string decodeSegment(const std::string& segment)
{
    std::string decoded;
    decoded.reserve(segment.size());
    for (std::size_t i = 0; i < segment.size(); ++i) {
        // Two more characters must follow the "%". For example, %2F gives 2 * 16 + 15 = 47, a
        // slash inside the segment.
        const int high = segment[i] == '%' && i + 2 < segment.size() ? hexValue(segment[i + 1]) : -1;
        const int low = high >= 0 ? hexValue(segment[i + 2]) : -1;
        if (low < 0) {
            decoded += segment[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        // Skips the two digits; the loop's own step passes the "%".
        i += 2;
    }
    return decoded;
}

// "/a/b" -> {"a", "b"}; empty segments are kept so that "/a//b" and "/a/" never match "/a/b" or "/a".
std::optional<std::vector<std::string>> splitPath(const std::string& path)
{
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    std::vector<std::string> segments;
    std::size_t start = 1;
    while (true) {
        const std::size_t slash = path.find('/', start);
        // Without a further slash the count is larger than the text, and substr takes the rest. A
        // path "/a/" gives "a" and an empty segment.
        segments.push_back(decodeSegment(path.substr(start, slash - start)));
        if (slash == std::string::npos)
            return segments;
        start = slash + 1;
    }
}

bool isParameter(const std::string& segment)
{
    // "{}" has no name and counts as plain text.
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

bool isRestParameter(const std::string& segment)
{
    return isParameter(segment) && segment.ends_with("...}");
}

std::string parameterName(const std::string& segment)
{
    // Leaves out the closing brace and, for a rest parameter, the three dots: "{path...}" has 9
    // characters, so end is 5 and substr(1, 4) gives "path".
    const std::size_t end = isRestParameter(segment) ? segment.size() - 4 : segment.size() - 1;
    return segment.substr(1, end - 1);
}

std::optional<std::map<std::string, std::string>> matchSegments(
    const std::vector<std::string>& pattern, const std::vector<std::string>& segments)
{
    std::map<std::string, std::string> params;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (i >= segments.size())
            return std::nullopt;
        // Takes all remaining segments, even a single empty one: "/v2/" matches "/v2/{path...}"
        // with an empty path, while "/v2" has no segment left for it and fails. It returns at
        // once, so it must be the pattern's last segment.
        if (isRestParameter(pattern[i])) {
            std::string rest = segments[i];
            for (std::size_t j = i + 1; j < segments.size(); ++j)
                rest += '/' + segments[j];
            params[parameterName(pattern[i])] = rest;
            return params;
        }
        if (isParameter(pattern[i])) {
            // A plain parameter needs text, so "/threads/" does not match "/threads/{id}".
            if (segments[i].empty())
                return std::nullopt;
            params[parameterName(pattern[i])] = segments[i];
        } else if (pattern[i] != segments[i]) {
            return std::nullopt;
        }
    }
    // Paths longer than the pattern fail here; shorter ones already failed in the loop.
    if (segments.size() != pattern.size())
        return std::nullopt;
    return params;
}

} // namespace

void Router::add(std::string method, const std::string& pattern, bool requiresAuth, RouteHandler handler)
{
    auto segments = splitPath(pattern);
    if (!segments)
        throw std::invalid_argument("route pattern must start with /");
    routes_.push_back(Route{std::move(method), std::move(*segments), requiresAuth, std::move(handler)});
}

std::optional<Router::Match> Router::find(const std::string& method, const std::string& path) const
{
    const auto segments = splitPath(path);
    if (!segments)
        return std::nullopt;
    const std::string routeMethod = method == "HEAD" ? "GET" : method;
    for (const Route& route : routes_) {
        if (route.method != routeMethod)
            continue;
        if (auto params = matchSegments(route.segments, *segments))
            return Match{&route, std::move(*params)};
    }
    return std::nullopt;
}

} // namespace keldra::devserver
