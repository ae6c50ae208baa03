#pragma once

#include "api/models/APIThreadNodeMetadata.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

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
};

} // namespace keldra
