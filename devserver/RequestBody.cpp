/*
 * Parses a request body as a JSON object and offers checks and a merge for JSON values.
 */
#include "devserver/RequestBody.h"

#include "devserver/Router.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

} // namespace

std::optional<ordered_json> objectBody(const RouteRequest& request)
{
    auto body = ordered_json::parse(request.http.body, nullptr, false);
    // Unparsable text gives a discarded value instead of an exception, and that is no object
    // either.
    if (!body.is_object())
        return std::nullopt;
    return body;
}

bool isStringList(const ordered_json& value)
{
    // An empty array passes.
    return value.is_array()
        && std::all_of(value.begin(), value.end(), [](const ordered_json& item) { return item.is_string(); });
}

bool isRepositoryReading(const ordered_json& reading)
{
    const auto hasText = [&reading](const char* key) {
        const auto member = reading.find(key);
        return member != reading.end() && member->is_string();
    };
    // contains runs before the const [] access, which requires the key to exist. A null branch
    // counts as absent.
    return reading.is_object() && hasText("identity") && hasText("commit") && hasText("treeFingerprint")
        && (!reading.contains("branch") || reading["branch"].is_null() || reading["branch"].is_string());
}

void mergeMembers(nlohmann::ordered_json& target, const nlohmann::ordered_json& edits)
{
    if (!target.is_object())
        target = nlohmann::ordered_json::object();
    // The merge is shallow and a null deletes nothing: a=1, b=2 edited with a=null, b=3 gives a=1,
    // b=3. Nested objects are replaced whole.
    for (const auto& [key, value] : edits.items())
        if (!value.is_null())
            target[key] = value;
}

} // namespace keldra::devserver
