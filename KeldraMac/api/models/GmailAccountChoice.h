#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A Gmail account the backend offers when it asks which one to save a draft into: its provider id,
// sent back as "providerId", and its address.
struct GmailAccountChoice {
    QString id;
    std::optional<QString> email;

    bool operator==(const GmailAccountChoice&) const = default;
};

void from_json(const json::Json& j, GmailAccountChoice& choice);

} // namespace keldra
