#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Body of a task change: it carries exactly the fields being changed. A priority or due date that
// is set to none is written as null, which clears it on the backend; left out, the backend keeps
// the old value and sync would bring it back.
struct UpdateTaskRequest {
    using ClearableText = std::optional<std::optional<QString>>;

    std::optional<QString> title;
    std::optional<QString> status;
    ClearableText priority;
    ClearableText dueDate;
};

void to_json(json::Json& j, const UpdateTaskRequest& request);

} // namespace keldra
