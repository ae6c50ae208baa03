#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Body of a task change: it carries exactly the fields being changed.
struct UpdateTaskRequest {
    std::optional<QString> title;
    std::optional<QString> status;
    std::optional<QString> priority;
    std::optional<QString> dueDate;
};

void to_json(json::Json& j, const UpdateTaskRequest& request);

} // namespace keldra
