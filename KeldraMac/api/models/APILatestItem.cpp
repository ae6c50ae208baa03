/*
 * Decodes a latest item, throwing when its kind or reference is missing or unreadable.
 */
#include "APILatestItem.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, APILatestItem& item)
{
    item.kind = json::required<SuccessSignalTargetKind>(j, "kind");
    item.ref = json::required<QString>(j, "ref");
}

} // namespace keldra
