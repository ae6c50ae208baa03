#pragma once

#include "RefreshCoalescer.h"
#include "SharedResult.h"
#include "api/TokenProvider.h"
#include "core/Clock.h"

#include <functional>
#include <memory>

namespace keldra {

class OAuthService;
class TokenStore;

// The program's token provider: the stored ID token, renewed through the token endpoint when it
// expires within 300 seconds or after a 401. One refresh of this provider runs at a time, and
// RefreshCoalescer keeps one refresh per refresh token across the process. A refresh saves its
// result only to the keychain service it read from, and only while that service still holds the
// set it renewed: a switch, a sign-out or a new sign-in meanwhile is never overwritten.
class OAuthTokenProvider final : public TokenProvider {
public:
    using AuthFailureHandler = std::function<QCoro::Task<void>()>;

    OAuthTokenProvider(std::shared_ptr<TokenStore> tokenStore, std::shared_ptr<OAuthService> oauthService,
                       AuthFailureHandler onAuthFailure, const Clock& clock = Clock::system(),
                       RefreshCoalescer& coalescer = RefreshCoalescer::shared());

    QCoro::Task<QString> validAccessToken() override;
    QCoro::Task<QString> refreshAfterUnauthorized() override;
    QCoro::Task<void> signalAuthFailure() override;
    // At sign-in: failures are reported again, and a refresh still running is disowned (it
    // neither saves, clears nor reports).
    void resetAuthFailure();

private:
    enum class Need { expiring, unauthorized };

    QCoro::Task<QString> sharedRefresh(Need need);
    // Sets sessionEnded when the failure it throws ends the session in use.
    QCoro::Task<QString> performRefresh(Need need, bool& sessionEnded);
    QCoro::Task<void> reportAuthFailure();

    std::shared_ptr<TokenStore> tokenStore_;
    std::shared_ptr<OAuthService> oauthService_;
    AuthFailureHandler onAuthFailure_;
    std::shared_ptr<SharedResult<QString>> inFlightRefresh_;
    bool hasSignaledAuthFailure_ = false;
    // Counts resets: a refresh started before the last one is cancelled.
    quint64 generation_ = 0;
    const Clock& clock_;
    RefreshCoalescer& coalescer_;
};

} // namespace keldra
