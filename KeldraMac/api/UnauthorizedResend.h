#pragma once

#include <QCoroTask>

#include <exception>
#include <functional>

namespace keldra {

class TokenProvider;

// The one road after a 401: renew the token set (joining a renewal already under way), send once
// more, and sign the user out only when that answer is a 401 too. A renewal that fails is handed
// back without signing out, since it may never have reached the server; errors of the resend pass
// unchanged. Callers turn the outcome into their own error.
struct UnauthorizedResend {
    enum class Outcome { resent, refreshFailed, unauthorizedAgain };

    Outcome outcome = Outcome::resent;
    // The renewal's error, for refreshFailed.
    std::exception_ptr refreshError;

    // resend builds and sends the request again and returns the status of its answer.
    using Resend = std::function<QCoro::Task<int>()>;
    static QCoro::Task<UnauthorizedResend> run(TokenProvider& tokens, Resend resend);
};

} // namespace keldra
