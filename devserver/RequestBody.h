#pragma once

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace keldra::devserver {

struct RouteRequest;

// The request's body when it is a JSON object; none when it is not JSON or not an object.
std::optional<nlohmann::ordered_json> objectBody(const RouteRequest& request);

bool isStringList(const nlohmann::ordered_json& value);

// Copies the present, non-null members of `edits` over `target` (an object afterwards).
void mergeMembers(nlohmann::ordered_json& target, const nlohmann::ordered_json& edits);

// A repository reading: "identity", "commit" and "treeFingerprint" texts, and an optional "branch".
bool isRepositoryReading(const nlohmann::ordered_json& reading);

} // namespace keldra::devserver
