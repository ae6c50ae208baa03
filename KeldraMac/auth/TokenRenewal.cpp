#include "TokenRenewal.h"

#include "OAuthService.h"
#include "RefreshCoalescer.h"
#include "core/Clock.h"

#include <algorithm>

namespace keldra {

TokenStore::Tokens TokenRenewal::renewedSet(const TokenStore::Tokens& old, const OAuthTokenResponse& reply,
                                            Timestamp now)
{
    TokenStore::Tokens renewed{
        .idToken = reply.idToken.value_or(old.idToken),
        .accessToken = reply.accessToken ? reply.accessToken : old.accessToken,
        .refreshToken = reply.refreshToken.value_or(old.refreshToken),
        .apiToken = old.apiToken,
        .apiTokenM = old.apiTokenM,
        .expiresAt = std::nullopt,
    };
    if (reply.expiresIn)
        renewed.expiresAt = now + std::chrono::seconds(std::clamp(*reply.expiresIn, -maxLifetime, maxLifetime));
    return renewed;
}

QCoro::Task<OAuthTokenResponse> TokenRenewal::run(RefreshCoalescer& coalescer, std::shared_ptr<OAuthService> oauth,
                                                  std::shared_ptr<TokenStore> store, QString service,
                                                  TokenStore::Tokens old, const Clock& clock)
{
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    RefreshCoalescer::Operation renew = [oauth, store, service, old, &clock]() -> QCoro::Task<OAuthTokenResponse> {
        OAuthTokenResponse reply = co_await oauth->refresh(old.refreshToken);
        if (reply.idToken) {
            try {
                co_await store->saveIfUnchanged(service, old.refreshToken, renewedSet(old, reply, clock.now()));
            } catch (const std::exception&) {
                // The caller saves again and sees the failure itself.
            }
        }
        co_return reply;
    };
    co_return co_await coalescer.run(old.refreshToken, std::move(renew));
}

} // namespace keldra
