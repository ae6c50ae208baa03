#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A reading of a code base: which repository, at which commit and working tree.
struct CodebaseReadingPayload {
    QString identity;
    std::optional<QString> branch;
    QString commit;
    QString treeFingerprint;

    bool operator==(const CodebaseReadingPayload&) const = default;
};

// Strict: "identity", "commit" and "treeFingerprint" required texts, "branch" an optional text.
void from_json(const json::Json& j, CodebaseReadingPayload& reading);
// "branch" is always written, as null when there is none.
void to_json(json::Json& j, const CodebaseReadingPayload& reading);

} // namespace keldra
