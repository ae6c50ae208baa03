#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The link call's reply: the backend's work item and the Thread it is linked to, if any.
struct WorkItemEnvelope {
    struct Item {
        struct Link {
            QString threadId;
        };
        QString id;
        std::optional<Link> link;
    };

    Item item;
};

void from_json(const json::Json& j, WorkItemEnvelope::Item::Link& link);
void from_json(const json::Json& j, WorkItemEnvelope::Item& item);
void from_json(const json::Json& j, WorkItemEnvelope& envelope);

} // namespace keldra
