#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The stance chosen for a plan step: a proposed option, or the stance in the user's words.
struct StepStance {
    std::optional<QString> option;
    std::optional<QString> text;

    bool operator==(const StepStance&) const = default;
};

// The user's edits of one plan step. Strict both ways: only present fields are written, a missing
// key or null reads as absent, a mistyped value fails the record.
struct PlanStepEdits {
    // The raw value of the chosen TaskActionType; readers ignore a text that is none.
    std::optional<QString> type;
    std::optional<QString> instruction;
    std::optional<StepStance> stance;
    std::optional<std::vector<QString>> requirements;

    bool operator==(const PlanStepEdits&) const = default;
};

void from_json(const json::Json& j, StepStance& stance);
void to_json(json::Json& j, const StepStance& stance);
void from_json(const json::Json& j, PlanStepEdits& edits);
void to_json(json::Json& j, const PlanStepEdits& edits);

} // namespace keldra
