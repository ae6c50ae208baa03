#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// One attachment of an email as the server reports it; every field optional, so "{}" reads.
struct EmailAttachment {
    std::optional<QString> filename;
    std::optional<QString> mimeType;
    std::optional<qint64> size;

    bool operator==(const EmailAttachment&) const = default;
};

void from_json(const json::Json& j, EmailAttachment& attachment);

} // namespace keldra
