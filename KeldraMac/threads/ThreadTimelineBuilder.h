#pragma once

#include "api/models/APIThreadNode.h"
#include "api/models/APIThreadNodeMetadata.h"
#include "api/models/APIThreadTimelineEvent.h"
#include "api/models/APIThreadUserUpdate.h"
#include "api/models/APIThreadWork.h"
#include "api/models/APIThreadWorkUpdate.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The value types of a Thread's timeline: its text units in time order, and what the screen draws
// of them.
struct ThreadTimelineBuilder {
    // One text unit of the Thread: a node of its reply, with the moment it happened.
    struct Entry {
        QString id;
        std::optional<QString> text;
        std::optional<Timestamp> date;
        APIThreadNodeMetadata metadata;
        // The timeline event the entry is shown under; set only on entries inside grouped rows.
        std::optional<QString> sourceTitle;

        bool operator==(const Entry&) const = default;
    };

    struct Timeline {
        std::vector<Entry> entries; // in timeline order

        bool operator==(const Timeline&) const = default;
    };

    // Pure; any thread may call it. For now one entry per node, in the reply's order; the grouping
    // of sources into rows and the work and user updates between them come with the timeline view.
    static Timeline build(const std::vector<APIThreadNode>& nodes, const std::vector<APIThreadTimelineEvent>& timeline,
        const std::vector<APIThreadWorkUpdate>& workUpdates, const std::vector<APIThreadWork::Snapshot>& snapshots,
        const std::vector<APIThreadUserUpdate>& userUpdates);
};

} // namespace keldra
