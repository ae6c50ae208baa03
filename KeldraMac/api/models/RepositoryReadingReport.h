#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The state of a local code checkout that a coding-agent session reads.
struct RepositoryReadingReport {
    QString identity;
    std::optional<QString> branch;
    QString commit;
    QString treeFingerprint;

    bool operator==(const RepositoryReadingReport&) const = default;
};

void from_json(const json::Json& j, RepositoryReadingReport& report);
// "branch" is always written, as null when there is none.
void to_json(json::Json& j, const RepositoryReadingReport& report);

} // namespace keldra
