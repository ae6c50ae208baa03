#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The headers of a drafted e-mail; each address header is one text as the backend writes it.
struct AssetEmailHeaders {
    std::optional<QString> subject;
    std::optional<QString> from;
    std::optional<QString> to;
    std::optional<QString> cc;
    std::optional<QString> bcc;

    bool operator==(const AssetEmailHeaders&) const = default;
};

void from_json(const json::Json& j, AssetEmailHeaders& headers);

} // namespace keldra
