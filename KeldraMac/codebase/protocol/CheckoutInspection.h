#pragma once

#include "codebase/protocol/RepositoryReading.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// What the service found when it inspected a folder.

struct CheckoutInspection {
    RepositoryReading reading;
    bool dirty;
    QString root;
    bool linkedWorktree;

    bool operator==(const CheckoutInspection&) const = default;
};
void from_json(const json::Json& j, CheckoutInspection& value);
void to_json(json::Json& j, const CheckoutInspection& value);

} // namespace keldra
