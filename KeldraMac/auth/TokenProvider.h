#pragma once

#include <QCoroTask>
#include <QString>

namespace keldra {

// Hands out the bearer token of the signed-in account, with one refresh in flight at a time.
class TokenProvider {
public:
    virtual ~TokenProvider() = default;

    // The ID token that requests carry after "Bearer "; refreshes first when it is about to expire.
    // Throws when no token can be had (signed out, refresh failed).
    virtual QCoro::Task<QString> validAccessToken() = 0;
    // Forces a refresh after the backend answered 401, joining one already in flight. Throws when the
    // refresh fails: a URLError when the token endpoint could not be reached, any other error when
    // it refused.
    virtual QCoro::Task<void> refreshAfterUnauthorized() = 0;
    // Deletes the stored tokens; the first call after sign-in also leaves the signed-in state.
    virtual QCoro::Task<void> signalAuthFailure() = 0;
};

} // namespace keldra
