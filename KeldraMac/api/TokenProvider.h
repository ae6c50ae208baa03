#pragma once

#include <QCoroTask>
#include <QString>

namespace keldra {

// Hands out the bearer token of the signed-in account, with one refresh in flight at a time.
// Failures are APIError: unauthorized for every authentication failure, networkError around any
// other failure of a refresh.
class TokenProvider {
public:
    virtual ~TokenProvider() = default;

    // The ID token that requests carry after "Bearer "; refreshes first when it is about to expire.
    virtual QCoro::Task<QString> validAccessToken() = 0;
    // Renews the token after the backend answered 401, joining a refresh in flight, and returns
    // the new token.
    virtual QCoro::Task<QString> refreshAfterUnauthorized() = 0;
    // The request retried after a refresh was refused again: deletes the stored tokens and
    // reports the failure once until the next sign-in.
    virtual QCoro::Task<void> signalAuthFailure() = 0;
};

} // namespace keldra
