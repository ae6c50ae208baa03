#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// The task the backend created when the user started an action on a Thread.
struct StartedThreadAction {
    QString taskId;
    QString title;

    bool operator==(const StartedThreadAction&) const = default;
};

// Both members are required strings.
void from_json(const json::Json& j, StartedThreadAction& action);

} // namespace keldra
