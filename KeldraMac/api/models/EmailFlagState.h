#pragma once

#include "core/JsonFwd.h"

namespace keldra {

// Whether an email is flagged: the reply of reading and of setting the flag.
struct EmailFlagState {
    bool flagged = false;

    bool operator==(const EmailFlagState&) const = default;
};

void from_json(const json::Json& j, EmailFlagState& state);

} // namespace keldra
