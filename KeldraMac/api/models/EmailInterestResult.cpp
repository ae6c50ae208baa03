/*
 * Reads the reply to saving an email to a Thread. Every field is required, including replayed, so
 * a reply lacking one fails to read instead of keeping the struct's default.
 */
#include "api/models/EmailInterestResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailInterestResult& result)
{
    result.operationId = json::required<QString>(j, "operationId");
    result.evidenceId = json::required<QString>(j, "evidenceId");
    result.linkId = json::required<QString>(j, "linkId");
    result.threadId = json::required<QString>(j, "threadId");
    result.userEvidenceRevision = json::required<qint64>(j, "userEvidenceRevision");
    result.replayed = json::required<bool>(j, "replayed");
}

} // namespace keldra
