#pragma once

#include "OAuthTokenResponse.h"
#include "api/TokenStore.h"

#include <QCoroTask>

#include <memory>

namespace keldra {

class Clock;
class OAuthService;
class RefreshCoalescer;

// One renewal of a stored token set, shared by the transport's token provider and the sign-in
// state.
class TokenRenewal {
public:
    // The longest token lifetime a reply may give, in seconds: keeps now plus it inside a Timestamp's range.
    static constexpr qint64 maxLifetime = qint64(100) * 365 * 24 * 3600;

    // The renewed set: the reply's tokens where it has them, else the old ones; the API tokens of
    // the old set; the expiry now plus the reply's lifetime, none without one.
    static TokenStore::Tokens renewedSet(const TokenStore::Tokens& old, const OAuthTokenResponse& reply, Timestamp now);

    // Renews `old` through the coalescer and saves the renewed set to `service` (only while it
    // still holds `old`) before the renewal ends. So a caller that read the old set meanwhile either
    // joins this renewal or reads the saved set, and never spends the old refresh token twice.
    static QCoro::Task<OAuthTokenResponse> run(RefreshCoalescer& coalescer, std::shared_ptr<OAuthService> oauth,
                                               std::shared_ptr<TokenStore> store, QString service,
                                               TokenStore::Tokens old, const Clock& clock);
};

} // namespace keldra
