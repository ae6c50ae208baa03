#pragma once

#include "core/JsonFwd.h"

#include <QString>

namespace keldra {

// The reply of a rewrite request: the task and action under which the rewritten draft is made.
// Strict: both members required.
struct DraftRewriteResult {
    QString taskId;
    QString actionId;

    bool operator==(const DraftRewriteResult&) const = default;
};

void from_json(const json::Json& j, DraftRewriteResult& result);

} // namespace keldra
