#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The user's edits of a draft's headers: only the headers that change are present and written.
struct EmailHeaderEdits {
    std::optional<QString> subject;
    std::optional<QString> to;
    std::optional<QString> cc;
    std::optional<QString> bcc;

    bool operator==(const EmailHeaderEdits&) const = default;
};

void to_json(json::Json& j, const EmailHeaderEdits& edits);

} // namespace keldra
