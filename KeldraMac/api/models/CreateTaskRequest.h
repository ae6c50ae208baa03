#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Body that creates a task; answered with the new task as an APITaskItem. The due date is the
// caller's own text, passed through unchanged.
struct CreateTaskRequest {
    QString title;
    std::optional<QString> priority;
    std::optional<QString> dueDate;
    std::optional<QString> memoryId;
    // The raw text of the task's action type.
    std::optional<QString> deliverable;
    // Where the task was made, "launcher" for instance.
    std::optional<QString> origin;
};

void to_json(json::Json& j, const CreateTaskRequest& request);

} // namespace keldra
