/*
 * Converts a RepositoryReading to and from JSON, field by field; the attachRun command and the
 * prepared message both embed it, so a changed key alters both directions of the protocol. Only
 * the branch may be missing.
 */
#include "codebase/protocol/RepositoryReading.h"

#include "codebase/protocol/WireRecord.h"

namespace keldra {

void from_json(const json::Json& j, RepositoryReading& value)
{
    value = RepositoryReading{wire::required<QString>(j, "identity"),
        wire::optional<QString>(j, "branch"),
        wire::required<QString>(j, "commit"),
        wire::required<QString>(j, "treeFingerprint")};
}

void to_json(json::Json& j, const RepositoryReading& value)
{
    wire::write(j, "identity", value.identity);
    wire::write(j, "branch", value.branch);
    wire::write(j, "commit", value.commit);
    wire::write(j, "treeFingerprint", value.treeFingerprint);
}

} // namespace keldra
