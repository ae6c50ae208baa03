#pragma once

#include "api/models/CodebaseRunStatusResponse.h"
#include "api/models/WorkflowProgressData.h"
#include "codebase/GroundedRunState.h"

#include <optional>

namespace keldra::grounded_run {

// The phase a progress report of the asset row stands for; none for an unknown or missing stage.
std::optional<GroundedRunState::Phase> phaseFor(const std::optional<WorkflowProgressData>& progress);
// Exact texts only: any other state, or none, is unknown.
GroundedRunState::Grounding groundingFor(const std::optional<QString>& outcomeState);
// What the user can do about the reasons the run's investigations failed; the first known reason
// in order of importance wins.
std::optional<QString> guidanceFor(const std::optional<CodebaseRunStatusResponse::Outcome>& outcome);

} // namespace keldra::grounded_run
