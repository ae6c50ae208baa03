#pragma once

#include "core/Timestamp.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace keldra {

// Where the account's token set is kept.
class TokenStore {
public:
    struct Tokens {
        QString idToken;
        QString accessToken;
        QString refreshToken;
        std::optional<QString> apiToken;
        std::optional<QString> apiTokenM;
        Timestamp expiresAt;

        bool operator==(const Tokens&) const = default;
    };

    virtual ~TokenStore() = default;

    // The stored set; no value when the ID token or the refresh token is missing. Never fails.
    virtual QCoro::Task<std::optional<Tokens>> load() = 0;
};

} // namespace keldra
