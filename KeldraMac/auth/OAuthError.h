#pragma once

#include "core/Error.h"

#include <exception>

namespace keldra {

// The errors of sign-in and of the token endpoint.
class OAuthError : public Error {
public:
    enum class Kind { tokenExchangeFailed, invalidCallbackURL, missingAuthorizationCode, userCancelled, sessionStartFailed };

    explicit OAuthError(Kind kind, QString message = {}) : kind_(kind), message_(std::move(message)) {}
    static OAuthError tokenExchangeFailed(QString message) { return OAuthError(Kind::tokenExchangeFailed, std::move(message)); }

    Kind kind() const { return kind_; }
    // The message of tokenExchangeFailed: "HTTP <status>: <body>" or "Invalid response".
    const QString& message() const { return message_; }
    QString userMessage() const override;

private:
    Kind kind_;
    QString message_;
};

// Whether a failed renewal means the sign-in server refused the refresh token, so the session is
// over. Decided by the status of a token-endpoint refusal: 400, 401 and 403 are refusals, 429 and
// 5xx never are; another status counts only when the reply's OAuth "error" says the grant or the
// client was refused. A reply that was not HTTP ("Invalid response") is a refusal. Any other error
// (network, decoding, keychain) is not.
bool isRejectedRefresh(const std::exception_ptr& error);

} // namespace keldra
