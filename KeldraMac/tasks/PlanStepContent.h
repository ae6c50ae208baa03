#pragma once

#include "api/models/TaskPlan.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The prompt a plan step shows and drafts from: the user's edits over the generated prompt over
// the action itself. Its `prompt` is always present; the edits' type and stance are left to the
// step's readers.
TaskActionPrompt planStepContent(const TaskPlanAction& action, const std::optional<TaskActionPrompt>& prompt,
                                 const std::optional<PlanStepEdits>& edits);

// The first candidate that is not blank, trimmed; else the fallback as it is.
QString firstNonBlank(const std::optional<QString>& first, const std::optional<QString>& second,
                      const std::optional<QString>& third, const QString& fallback);

// The step a plan opens on: the requested one when the plan has it, else the first recommended
// action, else the first action.
std::optional<QString> initialStepId(const std::vector<TaskPlanAction>& actions, const std::optional<QString>& requested);

} // namespace keldra
