/*
 * Reads and writes the report on a checkout; a missing branch is accepted on reading and spelled
 * out on writing.
 */
#include "RepositoryReadingReport.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, RepositoryReadingReport& report)
{
    report.identity = json::required<QString>(j, "identity");
    report.branch = json::optional<QString>(j, "branch");
    report.commit = json::required<QString>(j, "commit");
    report.treeFingerprint = json::required<QString>(j, "treeFingerprint");
}

void to_json(json::Json& j, const RepositoryReadingReport& report)
{
    j = json::Json::object();
    json::put(j, "identity", report.identity);
    // json::put would leave out an absent branch, so it is encoded straight into j["branch"],
    // which creates the key even when the value is null.
    json::JsonCoder<std::optional<QString>>::encode(j["branch"], report.branch);
    json::put(j, "commit", report.commit);
    json::put(j, "treeFingerprint", report.treeFingerprint);
}

} // namespace keldra
