#pragma once

#include "api/models/WorkDevice.h"
#include "api/models/WorkItemEnvelope.h"
#include "api/models/WorkReport.h"

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The sync call's body: every linked folder that still reads under its key, in stored order.
struct WorkSyncRequest {
    WorkDevice device;
    // Today on this computer, "yyyy-MM-dd".
    QString localDate;
    std::vector<WorkReport> items;
};

void to_json(json::Json& j, const WorkSyncRequest& request);

// The sync call's reply: for each key sent, the backend's item, none when it has none.
struct WorkSyncResult {
    struct Entry {
        QString key;
        std::optional<WorkItemEnvelope::Item> item;
    };
    std::vector<Entry> items;
};

void from_json(const json::Json& j, WorkSyncResult::Entry& entry);
void from_json(const json::Json& j, WorkSyncResult& result);

} // namespace keldra
