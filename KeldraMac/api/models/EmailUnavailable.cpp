/*
 * Decodes the server's answer for an email that cannot be read. The snapshot and headers go
 * through their own decoders and may be absent; the other members must be there.
 */
#include "api/models/EmailUnavailable.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailHeaders& headers)
{
    // The cast picks the envelope's overload; without it this call would resolve to this same
    // function and recurse without end.
    from_json(j, static_cast<EmailEnvelope&>(headers));
    headers.attachments = json::optional<std::vector<EmailAttachment>>(j, "attachments");
    headers.externalUrl = json::optional<QString>(j, "externalUrl");
}

void from_json(const json::Json& j, EmailSnapshotState& snapshot)
{
    snapshot.state = json::required<QString>(j, "state");
}

void from_json(const json::Json& j, EmailUnavailable& unavailable)
{
    unavailable.reason = json::required<QString>(j, "reason");
    unavailable.ref = json::required<EmailRef>(j, "ref");
    unavailable.liveAccess = json::required<EmailLiveAccess>(j, "liveAccess");
    unavailable.snapshot = json::optional<EmailSnapshotState>(j, "snapshot");
    unavailable.headers = json::optional<EmailHeaders>(j, "headers");
}

} // namespace keldra
