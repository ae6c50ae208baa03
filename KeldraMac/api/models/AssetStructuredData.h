#pragma once

#include "PersonRef.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// What an e-mail draft proposes: to whom it goes and what it covers. Strict: a mistyped member,
// or a recipient that is not an object, fails it.
struct AssetStructuredData {
    std::optional<std::vector<PersonRef>> to;
    std::optional<QString> suggestedSubject;
    std::optional<std::vector<QString>> suggestedSections;
    std::optional<QString> targetAudience;

    bool operator==(const AssetStructuredData&) const = default;
};

void from_json(const json::Json& j, AssetStructuredData& data);

} // namespace keldra
