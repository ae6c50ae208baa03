/*
 * Decodes the retranscription reply; only "ok" must be present, and a missing optional flag stays
 * distinct from false.
 */
#include "RetranscribeResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, RetranscribeResponse& response)
{
    response.ok = json::required<bool>(j, "ok");
    response.reattributed = json::optional<bool>(j, "reattributed");
    response.reason = json::optional<QString>(j, "reason");
    response.summaryStarted = json::optional<bool>(j, "summaryStarted");
}

} // namespace keldra
