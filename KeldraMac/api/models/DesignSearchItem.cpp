/*
 * Decodes one search hit straight into the caller's item. Members are assigned in turn, so when
 * one fails, those before it have already been overwritten.
 */
#include "DesignSearchItem.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, DesignSearchItem& item)
{
    item.id = json::required<QString>(j, "id");
    item.title = json::required<QString>(j, "title");
    item.assetType = json::required<QString>(j, "assetType");
    item.state = json::required<QString>(j, "state");
    item.path = json::optional<QString>(j, "path");
    item.passage = json::required<QString>(j, "passage");
    item.match = json::required<QString>(j, "match");
    // An absent list stays distinct from an empty one.
    item.matchedBy = json::optional<std::vector<QString>>(j, "matchedBy");
    item.threadSubject = json::optional<QString>(j, "threadSubject");
    item.updatedAt = json::required<Timestamp>(j, "updatedAt");
}

} // namespace keldra
