#pragma once

#include "core/JsonFwd.h"

#include <optional>

namespace keldra {

class Defaults;

// The email features the backend offers the signed-in user.
struct EmailCapabilities {
    bool native = false;
    bool semantic = false;
    // Reading an email's flag and saving an email to a Thread.
    bool interest = false;
    // Passage highlighting; only a present true counts as offered.
    std::optional<bool> highlights;

    bool offersHighlights() const { return highlights.value_or(false); }

    // The last capabilities received, kept as JSON bytes under "emails.capabilities.v1". None when
    // nothing is stored or the stored value does not read.
    static std::optional<EmailCapabilities> stored(const Defaults& defaults);
    void store(Defaults& defaults) const;
    // Drops the stored value.
    static void forget(Defaults& defaults);

    bool operator==(const EmailCapabilities&) const = default;
};

void to_json(json::Json& j, const EmailCapabilities& capabilities);
void from_json(const json::Json& j, EmailCapabilities& capabilities);

} // namespace keldra
