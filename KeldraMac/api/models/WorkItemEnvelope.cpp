/*
 * Decodes the link reply from the outside in: envelope, item, then link, each level using the
 * overload for the next.
 */
#include "WorkItemEnvelope.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, WorkItemEnvelope::Item::Link& link)
{
    link.threadId = json::required<QString>(j, "threadId");
}

void from_json(const json::Json& j, WorkItemEnvelope::Item& item)
{
    item.id = json::required<QString>(j, "id");
    // An item without a link still decodes; a link without its threadId does not.
    item.link = json::optional<WorkItemEnvelope::Item::Link>(j, "link");
}

void from_json(const json::Json& j, WorkItemEnvelope& envelope)
{
    envelope.item = json::required<WorkItemEnvelope::Item>(j, "item");
}

} // namespace keldra
