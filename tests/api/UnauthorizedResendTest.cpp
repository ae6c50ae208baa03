/*
 * Runs UnauthorizedResend::run against a fake token provider and a resend whose answer each table
 * row picks. runResend folds the ways it can end, a returned outcome or a thrown URLError, into
 * one plain record. The test then compares that record and the provider's own counters with the
 * row.
 */
#include "api/UnauthorizedResend.h"
#include "platform/URLError.h"
#include "support/FakeTokenProvider.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace keldra;
using namespace keldra::test;

namespace {

using Outcome = UnauthorizedResend::Outcome;

struct ResendCase {
    const char* name;
    bool refreshFails;
    // The status of the resend's answer; none when the resend itself fails.
    std::optional<int> resendStatus;
    // Empty when run() is expected to throw, so it goes with an empty resendStatus.
    std::optional<Outcome> outcome;
    int resends;
    int authFailures;
};

struct ResendRun {
    std::optional<Outcome> outcome;
    bool refreshErrorKept = false;
    bool resendErrorPassed = false;
    int resends = 0;
};

ResendRun runResend(FakeTokenProvider& tokens, std::optional<int> resendStatus)
{
    ResendRun run;
    // A coroutine lambda reads its captures through the lambda object, so this one is a named
    // local that lives until runTask is done.
    const UnauthorizedResend::Resend resend = [&run, resendStatus]() -> QCoro::Task<int> {
        // Counted before the throw, so a failed resend still counts as 1.
        ++run.resends;
        if (!resendStatus)
            throw URLError(URLError::Code::networkConnectionLost);
        co_return *resendStatus;
    };
    try {
        const UnauthorizedResend result = runTask(UnauthorizedResend::run(tokens, resend));
        run.outcome = result.outcome;
        run.refreshErrorKept = result.refreshError != nullptr;
    } catch (const URLError&) {
        // The outcome stays empty here, because the throw skipped its assignment.
        run.resendErrorPassed = true;
    }
    return run;
}

// Only a second 401 signs out; a failed refresh and a failed resend never do.
TEST(UnauthorizedResendTest, OneRefreshOneResendAndOnlyASecond401SignsOut)
{
    const ResendCase cases[] = {
        {"renewed and answered", false, 200, Outcome::resent, 1, 0},
        {"renewed and answered with an error status", false, 500, Outcome::resent, 1, 0},
        {"renewed and refused again", false, 401, Outcome::unauthorizedAgain, 1, 1},
        {"refresh fails", true, 200, Outcome::refreshFailed, 0, 0},
        {"resend fails", false, std::nullopt, std::nullopt, 1, 0},
    };
    for (const ResendCase& c : cases) {
        FakeTokenProvider tokens(QStringLiteral("token-1"));
        tokens.refreshedTokens = {QStringLiteral("token-2")};
        // This row expects one refresh and no resend, so its 200 is never used.
        if (c.refreshFails)
            tokens.refreshError = std::make_exception_ptr(std::runtime_error("refused"));
        const ResendRun run = runResend(tokens, c.resendStatus);
        EXPECT_EQ(run.outcome, c.outcome) << c.name;
        EXPECT_EQ(run.refreshErrorKept, c.refreshFails) << c.name;
        EXPECT_EQ(run.resendErrorPassed, !c.resendStatus) << c.name;
        EXPECT_EQ(run.resends, c.resends) << c.name;
        EXPECT_EQ(tokens.refreshCount, 1) << c.name;
        EXPECT_EQ(tokens.authFailureCount, c.authFailures) << c.name;
    }
}

} // namespace
