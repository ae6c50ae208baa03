#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The reply to a posted seen mark: an object, "{}" included, whose "seenAt" is optional.
struct WorkSeenAnswer {
    std::optional<QString> seenAt;

    bool operator==(const WorkSeenAnswer&) const = default;
};

void from_json(const json::Json& j, WorkSeenAnswer& answer);

} // namespace keldra
