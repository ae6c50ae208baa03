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

    // One distinct source of a Thread: the first node of an e-mail conversation or a transcript.
    struct Source {
        QString id; // the node's type, ":", then sourceId or, without one, the node's id
        QString type;
        std::optional<QString> sourceId;
        APIThreadNode node;
        QString title;

        bool operator==(const Source&) const = default;
    };

    // Pure; any thread may call it. For now one entry per node, in the reply's order; the grouping
    // of sources into rows and the work and user updates between them come with the timeline view.
    static Timeline build(const std::vector<APIThreadNode>& nodes, const std::vector<APIThreadTimelineEvent>& timeline,
        const std::vector<APIThreadWorkUpdate>& workUpdates, const std::vector<APIThreadWork::Snapshot>& snapshots,
        const std::vector<APIThreadUserUpdate>& userUpdates);

    // The Thread's sources in node order, one per e-mail conversation, transcript or other node.
    static std::vector<Source> sources(const std::vector<APIThreadNode>& nodes,
                                       const std::vector<APIThreadTimelineEvent>& timeline);
    // A node's display title: its timeline event's title, else its subject, name or title.
    static QString title(const APIThreadNode& node, const std::vector<APIThreadTimelineEvent>& timeline);
    // The id under which the timeline lists a node's source; none for generic nodes.
    static std::optional<QString> eventKey(const APIThreadNodeMetadata& metadata);
};

} // namespace keldra
