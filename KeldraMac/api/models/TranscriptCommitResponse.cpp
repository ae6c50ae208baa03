/*
 * Decodes the answer to a commit without settling whether it succeeded: a missing "success" stays
 * absent, and callers must weigh it together with the error themselves.
 */
#include "TranscriptCommitResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, TranscriptCommitResponse& response)
{
    response.success = json::optional<bool>(j, "success");
    response.committedCount = json::optional<qint64>(j, "committedCount");
    response.message = json::optional<QString>(j, "message");
    response.error = json::optional<QString>(j, "error");
}

} // namespace keldra
