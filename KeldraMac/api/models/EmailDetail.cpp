/*
 * Decodes an email's full detail on top of the shared envelope fields. Envelope and detail members
 * sit side by side in the same JSON object, so both steps read from j.
 */
#include "api/models/EmailDetail.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailIndexedInfo& indexed)
{
    indexed.chunks = json::required<qint64>(j, "chunks");
    indexed.revision = json::required<QString>(j, "revision");
}

void from_json(const json::Json& j, EmailDetail& detail)
{
    // The cast picks the envelope's decoder; passing detail itself would recurse into this
    // function.
    from_json(j, static_cast<EmailEnvelope&>(detail));
    detail.body = json::required<QString>(j, "body");
    detail.bodyRevision = json::required<QString>(j, "bodyRevision");
    detail.format = json::optional<EmailFormat>(j, "format");
    detail.externalUrl = json::required<QString>(j, "externalUrl");
    detail.origin = json::required<QString>(j, "origin");
    detail.fetchedAt = json::optional<Timestamp>(j, "fetchedAt");
    detail.snapshotAt = json::optional<Timestamp>(j, "snapshotAt");
    detail.truncated = json::required<bool>(j, "truncated");
    detail.liveAccess = json::optional<EmailLiveAccess>(j, "liveAccess");
    detail.attachments = json::required<std::vector<EmailAttachment>>(j, "attachments");
    // Kept optional so that attachmentListComplete can tell an explicit false from a missing
    // member.
    detail.attachmentsKnown = json::optional<bool>(j, "attachmentsKnown");
    detail.indexed = json::optional<EmailIndexedInfo>(j, "indexed");
}

} // namespace keldra
