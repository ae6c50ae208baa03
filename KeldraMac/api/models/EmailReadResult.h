#pragma once

#include "api/models/EmailDetail.h"
#include "api/models/EmailUnavailable.h"
#include "core/JsonFwd.h"

#include <variant>

namespace keldra {

// The reply of reading one email: its detail when "state" is exactly "ok", otherwise why not (the
// reasons stand beside "state" in the same object).
struct EmailReadResult {
    std::variant<EmailDetail, EmailUnavailable> value;

    const EmailDetail* ok() const { return std::get_if<EmailDetail>(&value); }
    const EmailUnavailable* unavailable() const { return std::get_if<EmailUnavailable>(&value); }

    bool operator==(const EmailReadResult&) const = default;
};

void from_json(const json::Json& j, EmailReadResult& result);

} // namespace keldra
