/*
 * Refreshes, resends once, then signals the failure, stopping at the first step that settles the
 * outcome.
 */
#include "UnauthorizedResend.h"

#include "api/TokenProvider.h"

namespace keldra {

QCoro::Task<UnauthorizedResend> UnauthorizedResend::run(TokenProvider& tokens, Resend resend)
{
    std::exception_ptr failure;
    try {
        co_await tokens.refreshAfterUnauthorized();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return UnauthorizedResend{Outcome::refreshFailed, std::move(failure)};
    // Outside the try, so an error here is not taken for a failed refresh. Even a 500 counts as
    // resent.
    const int status = co_await resend();
    if (status != 401)
        co_return UnauthorizedResend{};
    co_await tokens.signalAuthFailure();
    co_return UnauthorizedResend{Outcome::unauthorizedAgain, nullptr};
}

} // namespace keldra
