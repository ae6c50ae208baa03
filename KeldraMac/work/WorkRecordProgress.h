#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The live progress of an asset, task or message, from a progress column holding a JSON object.
// Each field holds its key's value when that is a non-empty string.
struct WorkRecordProgress {
    std::optional<QString> phase;
    std::optional<QString> stage;
    std::optional<QString> toolName;
    std::optional<QString> workerLabel;
    std::optional<QString> question;

    bool operator==(const WorkRecordProgress&) const = default;

    // None when the column is absent, not JSON or not a JSON object; never fails.
    static std::optional<WorkRecordProgress> fromJson(const std::optional<QString>& text);
};

// The value when it is a string of at least one character; no trimming.
std::optional<QString> nonEmptyString(const json::Json* value);

} // namespace keldra
