#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// A reading of a Git checkout, taken by the service.

struct RepositoryReading {
    QString identity;
    std::optional<QString> branch;
    QString commit;
    QString treeFingerprint;

    bool operator==(const RepositoryReading&) const = default;
};
void from_json(const json::Json& j, RepositoryReading& value);
void to_json(json::Json& j, const RepositoryReading& value);

} // namespace keldra
