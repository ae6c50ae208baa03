/*
 * Reads and writes a code base reading, in which branch is the one member that may be missing.
 */
#include "CodebaseReadingPayload.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, CodebaseReadingPayload& reading)
{
    reading.identity = json::required<QString>(j, "identity");
    reading.branch = json::optional<QString>(j, "branch");
    reading.commit = json::required<QString>(j, "commit");
    reading.treeFingerprint = json::required<QString>(j, "treeFingerprint");
}

void to_json(json::Json& j, const CodebaseReadingPayload& reading)
{
    j = json::Json::object();
    json::put(j, "identity", reading.identity);
    // Encoded straight into j["branch"] rather than through put, so the key exists even without a
    // branch and reads "branch": null.
    json::JsonCoder<std::optional<QString>>::encode(j["branch"], reading.branch);
    json::put(j, "commit", reading.commit);
    json::put(j, "treeFingerprint", reading.treeFingerprint);
}

} // namespace keldra
