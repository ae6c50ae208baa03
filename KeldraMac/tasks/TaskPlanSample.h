#pragma once

#include "api/models/TaskPlan.h"
#include "core/Timestamp.h"

namespace keldra {

// The fixed example plan shown when no backend can write one: drawing a multi-agent system's
// architecture in five steps. Only the task, the title and the generation time vary.
TaskPlan sampleTaskPlan(const QString& taskId, const QString& title, Timestamp now);

} // namespace keldra
