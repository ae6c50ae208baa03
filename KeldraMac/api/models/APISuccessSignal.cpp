/*
 * Fills a success signal key by key with the strict json readers; a decode that fails midway
 * leaves the fields before it already assigned.
 */
#include "APISuccessSignal.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, APISuccessSignal& signal)
{
    signal.itemRef = json::required<QString>(j, "itemRef");
    signal.direction = json::optional<SuccessSignalDirection>(j, "direction");
    signal.targetKind = json::required<SuccessSignalTargetKind>(j, "targetKind");
    signal.targetRef = json::required<QString>(j, "targetRef");
    signal.detail = json::optional<QString>(j, "detail");
}

} // namespace keldra
