/*
 * Decodes the archive reply, delegating both members to their own decoders.
 */
#include "api/models/DraftChangeResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, DraftChangeResponse& response)
{
    // An empty object is accepted, but an array or a string is rejected here.
    if (!j.is_object())
        throw DecodingError(DecodingError::Kind::typeMismatch, QString(), QStringLiteral("Expected an object."));
    response.draftOutcome = json::optional<AssetDraftOutcome>(j, "draftOutcome");
    response.outdated = json::optional<AssetDraftOutdated>(j, "outdated");
}

} // namespace keldra
