/*
 * Decodes a recent item, of which only type and id must be present.
 */
#include "RecentItem.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, RecentItem& item)
{
    item.type = json::required<QString>(j, "type");
    item.id = json::required<QString>(j, "id");
    item.title = json::optional<QString>(j, "title");
    item.snippet = json::optional<QString>(j, "snippet");
    item.messageCount = json::optional<qint64>(j, "messageCount");
    // A missing flag counts as false, but a mistyped one throws before this default can apply.
    item.isFavorite = json::optional<bool>(j, "isFavorite").value_or(false);
    item.updatedAt = json::optional<Timestamp>(j, "updatedAt");
}

} // namespace keldra
