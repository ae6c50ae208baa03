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
// over: a token-exchange failure whose message holds "400" or "403", or "invalid" in any letter
// case ("Invalid response", a reply that was not HTTP, among them), unless the status says the
// server failed or was busy (5xx, 429). Any other error (network, decoding, keychain) is not.
bool isRejectedRefresh(const std::exception_ptr& error);

} // namespace keldra
