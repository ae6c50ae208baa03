/*
 * Decodes the digest reply, reading both members as optional, so either may be absent.
 */
#include "APIDailyDigestResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, APIDailyDigestResult& result)
{
    result.digest = json::optional<APIDailyDigest>(j, "digest");
    result.reason = json::optional<QString>(j, "reason");
}

} // namespace keldra
