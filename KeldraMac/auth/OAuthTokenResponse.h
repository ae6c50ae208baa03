#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The token endpoint's reply. Every key is optional; a value of the wrong type fails the decoding.
struct OAuthTokenResponse {
    std::optional<QString> idToken;
    std::optional<QString> accessToken;
    std::optional<QString> refreshToken;
    std::optional<qint64> expiresIn;

    bool operator==(const OAuthTokenResponse&) const = default;
};

void from_json(const json::Json& j, OAuthTokenResponse& response);

} // namespace keldra
