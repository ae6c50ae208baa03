#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// One stance the backend proposes for a plan step. Strict, both members required.
struct StanceOption {
    QString label;
    QString summary;

    bool operator==(const StanceOption&) const = default;
};

// The backend's stances for a plan step. Strict: a missing required member or any mistyped member
// fails it.
struct StanceProposal {
    std::vector<StanceOption> stances;
    bool reused = false;
    QString documentType;
    std::optional<bool> investigation;
};

void from_json(const json::Json& j, StanceOption& option);
void from_json(const json::Json& j, StanceProposal& proposal);

} // namespace keldra
