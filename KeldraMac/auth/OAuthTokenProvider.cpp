#include "OAuthTokenProvider.h"

#include "OAuthError.h"
#include "OAuthService.h"
#include "TokenRenewal.h"
#include "api/APIError.h"
#include "api/TokenStore.h"
#include "platform/URLError.h"

#include <algorithm>

namespace keldra {

OAuthTokenProvider::OAuthTokenProvider(std::shared_ptr<TokenStore> tokenStore,
                                       std::shared_ptr<OAuthService> oauthService, AuthFailureHandler onAuthFailure,
                                       const Clock& clock, RefreshCoalescer& coalescer)
    : tokenStore_(std::move(tokenStore)), oauthService_(std::move(oauthService)),
      onAuthFailure_(std::move(onAuthFailure)), clock_(clock), coalescer_(coalescer)
{
}

QCoro::Task<QString> OAuthTokenProvider::validAccessToken()
{
    const auto tokens = co_await tokenStore_->load();
    if (tokens && !TokenStore::isExpiringSoon(tokens->expiresAt, clock_.now()))
        co_return tokens->idToken;
    co_return co_await sharedRefresh(Need::expiring);
}

QCoro::Task<QString> OAuthTokenProvider::refreshAfterUnauthorized()
{
    co_return co_await sharedRefresh(Need::unauthorized);
}

QCoro::Task<void> OAuthTokenProvider::signalAuthFailure()
{
    try {
        co_await tokenStore_->clear();
    } catch (const std::exception&) {
    }
    co_await reportAuthFailure();
}

void OAuthTokenProvider::resetAuthFailure()
{
    hasSignaledAuthFailure_ = false;
    ++generation_;
    inFlightRefresh_.reset();
}

QCoro::Task<QString> OAuthTokenProvider::sharedRefresh(Need need)
{
    if (inFlightRefresh_) {
        const auto running = inFlightRefresh_;
        co_return co_await running->wait();
    }
    const auto refresh = std::make_shared<SharedResult<QString>>();
    inFlightRefresh_ = refresh;
    QString token;
    std::exception_ptr error;
    bool sessionEnded = false;
    try {
        token = co_await performRefresh(need, sessionEnded);
    } catch (...) {
        error = std::current_exception();
    }
    // A reset may have put a newer refresh in its place.
    if (inFlightRefresh_ == refresh)
        inFlightRefresh_.reset();
    if (error) {
        // The callers waiting for this refresh hear of its failure before the session ends: ending
        // it waits for work (the syncs) that may itself be waiting here.
        refresh->fail(error);
        if (sessionEnded)
            co_await reportAuthFailure();
        std::rethrow_exception(error);
    }
    refresh->succeed(token);
    co_return token;
}

QCoro::Task<QString> OAuthTokenProvider::performRefresh(Need need, bool& sessionEnded)
{
    // The service is pinned here: whatever the store points at later, this set is renewed and
    // saved under the service it came from.
    const TokenStore::Pinned pinned = co_await tokenStore_->loadPinned();
    if (!pinned.tokens) {
        sessionEnded = true;
        throw APIError::unauthorized();
    }
    const TokenStore::Tokens old = *pinned.tokens;
    // A caller that saw the expired set before a refresh finished must not renew a second time.
    if (need == Need::expiring && !TokenStore::isExpiringSoon(old.expiresAt, clock_.now()))
        co_return old.idToken;

    const quint64 generation = generation_;
    std::optional<OAuthTokenResponse> reply;
    std::exception_ptr failure;
    try {
        reply = co_await TokenRenewal::run(coalescer_, oauthService_, tokenStore_, pinned.service, old, clock_);
    } catch (...) {
        failure = std::current_exception();
    }
    if (generation != generation_)
        throw APIError::networkError(std::make_exception_ptr(URLError(URLError::Code::cancelled)));

    if (failure && !isRejectedRefresh(failure))
        throw APIError::networkError(failure);
    if (failure || !reply->idToken) {
        // A set replaced meanwhile was renewed by another caller (the sign-in state): the refusal
        // was of a spent token, and the renewed set is the answer.
        std::optional<TokenStore::Tokens> replaced;
        try {
            if (!co_await tokenStore_->clearIfUnchanged(pinned.service, old.refreshToken))
                replaced = co_await tokenStore_->load(pinned.service);
        } catch (const std::exception&) {
        }
        if (replaced && tokenStore_->service() == pinned.service)
            co_return replaced->idToken;
        // Only the session in use is ended: another account may have become current meanwhile.
        sessionEnded = !replaced && tokenStore_->service() == pinned.service;
        throw APIError::unauthorized();
    }

    TokenStore::Tokens renewed{
        .idToken = *reply->idToken,
        .accessToken = reply->accessToken,
        .refreshToken = reply->refreshToken.value_or(old.refreshToken),
        .apiToken = old.apiToken,
        .apiTokenM = old.apiTokenM,
        .expiresAt = std::nullopt,
    };
    if (reply->expiresIn) {
        constexpr qint64 limit = TokenRenewal::maxLifetime;
        renewed.expiresAt = clock_.now() + std::chrono::seconds(std::clamp(*reply->expiresIn, -limit, limit));
    }
    // Signed out, removed or signed in afresh meanwhile: the renewed set belongs to nobody. Switched
    // to another account: the set is kept for its own account, but a request of the new account
    // must not carry it.
    const bool saved = co_await tokenStore_->saveIfUnchanged(pinned.service, old.refreshToken, renewed);
    if (!saved || tokenStore_->service() != pinned.service)
        throw APIError::unauthorized();
    co_return renewed.idToken;
}

QCoro::Task<void> OAuthTokenProvider::reportAuthFailure()
{
    if (hasSignaledAuthFailure_)
        co_return;
    hasSignaledAuthFailure_ = true;
    if (onAuthFailure_)
        co_await onAuthFailure_();
}

} // namespace keldra
