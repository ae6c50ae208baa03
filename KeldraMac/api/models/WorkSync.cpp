/*
 * Writes the sync body, with the device and each report encoded by their own overloads, and reads
 * the reply into entries.
 */
#include "api/models/WorkSync.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const WorkSyncRequest& request)
{
    j = json::Json::object();
    to_json(j["device"], request.device);
    json::put(j, "localDate", request.localDate);
    // Made an array up front, so a request without reports sends [] and not null.
    json::Json& items = j["items"] = json::Json::array();
    for (const WorkReport& report : request.items) {
        json::Json item;
        to_json(item, report);
        items.push_back(std::move(item));
    }
}

void from_json(const json::Json& j, WorkSyncResult::Entry& entry)
{
    entry.key = json::required<QString>(j, "key");
    // The key stays required, so an entry without an item can still be matched to its report.
    entry.item = json::optional<WorkItemEnvelope::Item>(j, "item");
}

void from_json(const json::Json& j, WorkSyncResult& result)
{
    result.items = json::required<std::vector<WorkSyncResult::Entry>>(j, "items");
}

} // namespace keldra
