/*
 * Decodes one conversation list entry, in which only assetId may be missing.
 */
#include "ConversationSummary.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ConversationSummary& summary)
{
    summary.id = json::required<QString>(j, "id");
    summary.name = json::required<QString>(j, "name");
    // An empty text passes, but a missing key fails the summary.
    summary.lastMessage = json::required<QString>(j, "lastMessage");
    summary.updatedAt = json::required<Timestamp>(j, "updatedAt");
    summary.assetId = json::optional<QString>(j, "assetId");
}

} // namespace keldra
