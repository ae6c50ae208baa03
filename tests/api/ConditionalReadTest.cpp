/*
 * Checks a conditional GET, which may carry an entity tag and hands statuses such as 304 and 500
 * back as values. A 401 is the exception: it leads to one token refresh and one resend, and if
 * that does not help, to an auth failure signal. The tests script the server's replies and the
 * outcome of the refresh, then read the request log and the counters in backend.tokens.
 */
#include "api/APIError.h"
#include "platform/URLError.h"
#include "support/APIErrorKind.h"
#include "support/FaultServer.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <vector>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

constexpr char bootstrapPath[] = "/api/private/mobile/bootstrap";

// The fixed body lets a test check that the text of an error reply is handed back along with its
// status.
Fault status(int code)
{
    Fault fault;
    fault.status = code;
    fault.body = R"({"message":"scripted"})";
    return fault;
}

class ConditionalReadTest : public ::testing::Test {
protected:
    ConditionalReply read(std::optional<QString> etag = std::nullopt)
    {
        return runTask(backend.client().getConditional(QString::fromLatin1(bootstrapPath), std::move(etag)));
    }

    // Empty in two cases: no request was logged, or the last one had no such header. Check that a
    // request was sent before reading an empty result as "no tag".
    std::optional<std::string> lastIfNoneMatch()
    {
        const auto requests = backend.server().requests("GET", bootstrapPath);
        return requests.empty() ? std::nullopt : requests.back().header("If-None-Match");
    }

    TestBackend backend;
};

TEST_F(ConditionalReadTest, EntityTagTurnsAnUnchangedReplyInto304)
{
    const ConditionalReply first = read();
    ASSERT_EQ(first.statusCode, 200);
    ASSERT_TRUE(first.body.has_value());
    EXPECT_FALSE(lastIfNoneMatch().has_value());

    // The tag as the backend sent it with that reply.
    Endpoint endpoint;
    endpoint.path = QString::fromLatin1(bootstrapPath);
    // The backend and endpoint are parameters, not captures. Parameters live in the coroutine's
    // frame, while captures would stay in the lambda object, here a temporary.
    const DataReply raw = runTask([](TestBackend& backend, Endpoint endpoint) -> QCoro::Task<DataReply> {
        URLRequest request = co_await backend.builder().build(endpoint);
        co_return co_await APITransport::sharedSession()->data(std::move(request));
    }(backend, endpoint));
    const auto etag = raw.response.value("ETag");
    ASSERT_TRUE(etag.has_value());

    // The tag goes back exactly as received, quotes included. The 304 reply then has no body at
    // all, which differs from an empty one.
    const ConditionalReply unchanged = read(QString::fromLatin1(*etag));
    EXPECT_EQ(unchanged.statusCode, 304);
    EXPECT_FALSE(unchanged.body.has_value());
}

TEST_F(ConditionalReadTest, StatusesAreReturnedNotThrown)
{
    backend.server().failNext("GET", bootstrapPath, status(500));
    const ConditionalReply reply = read(QStringLiteral("\"abc\""));
    EXPECT_EQ(reply.statusCode, 500);
    EXPECT_EQ(reply.body, QByteArray(R"({"message":"scripted"})"));
    EXPECT_EQ(lastIfNoneMatch(), "\"abc\"");
}

// The first attempt gets the 401, the refresh yields "token-2", and the resend must carry both the
// new token and the original tag. A resend without the tag would fetch the full reply again.
TEST_F(ConditionalReadTest, RefreshAfter401ResendsWithTheTag)
{
    backend.tokens->refreshedTokens = {"token-2"};
    backend.server().failNext("GET", bootstrapPath, status(401));
    const ConditionalReply reply = read(QStringLiteral("\"abc\""));
    EXPECT_EQ(reply.statusCode, 200);
    const auto requests = backend.server().requests("GET", bootstrapPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].header("If-None-Match"), "\"abc\"");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-2");
    EXPECT_EQ(backend.tokens->authFailureCount, 0);
}

TEST_F(ConditionalReadTest, Second401SignalsAuthFailure)
{
    // The count of 2 covers the first attempt and the resend. The second 401 must not start
    // another refresh, so one refresh and one signal are expected.
    backend.server().failNext("GET", bootstrapPath, status(401), 2);
    EXPECT_EQ(apiErrorKind([&] { read(); }), APIError::Kind::unauthorized);
    EXPECT_EQ(backend.tokens->refreshCount, 1);
    EXPECT_EQ(backend.tokens->authFailureCount, 1);
}

// Inside the 401 unit an APIError passes unchanged; any other failure ends the session, a network
// failure of the refresh or of the resend as well.
TEST_F(ConditionalReadTest, FailuresAfter401EndTheSessionUnlessTheyAreAPIErrors)
{
    struct Case {
        const char* name;
        // Null means that the refresh succeeds.
        std::exception_ptr refreshError;
        bool resendCannotConnect;
        APIError::Kind kind;
        int authFailures;
    };
    const std::vector<Case> cases = {
        {"refresh answers an API error",
         std::make_exception_ptr(APIError::networkError(std::make_exception_ptr(URLError(URLError::Code::timedOut)))),
         false, APIError::Kind::networkError, 0},
        {"refresh cannot connect", std::make_exception_ptr(URLError(URLError::Code::notConnectedToInternet)), false,
         APIError::Kind::unauthorized, 1},
        {"resend cannot connect", nullptr, true, APIError::Kind::unauthorized, 1},
    };
    FaultServer closing(FaultServer::Behaviour::closeBeforeAnyByte);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter runs on across the cases, so each one compares the difference.
        const int before = backend.tokens->authFailureCount;
        // Assigned in each round, so that a null also clears the error of the case before.
        backend.tokens->refreshError = c.refreshError;
        if (c.resendCannotConnect)
            backend.tokens->onRefresh = [&](const QString&) { backend.pointAt(closing.baseURL()); };
        backend.server().failNext("GET", bootstrapPath, status(401));
        EXPECT_EQ(apiErrorKind([&] { read(); }), c.kind);
        EXPECT_EQ(backend.tokens->authFailureCount - before, c.authFailures);
    }
}

// The refresh fails with a plain runtime_error, which is not an APIError, so the caller sees
// unauthorized and the session is signalled as ended.
TEST_F(ConditionalReadTest, RejectedRefreshSignalsAuthFailure)
{
    backend.tokens->refreshError = std::make_exception_ptr(std::runtime_error("invalid_grant"));
    backend.server().failNext("GET", bootstrapPath, status(401));
    EXPECT_EQ(apiErrorKind([&] { read(); }), APIError::Kind::unauthorized);
    EXPECT_EQ(backend.tokens->authFailureCount, 1);
}

TEST_F(ConditionalReadTest, NetworkErrorOfTheFirstAttemptPassesUnchangedWithoutResend)
{
    FaultServer closing(FaultServer::Behaviour::partialReplyThenClose);
    backend.pointAt(closing.baseURL());
    // Caught by hand because the error arrives as a URLError, not wrapped in an APIError.
    try {
        read();
        ADD_FAILURE() << "no error";
    } catch (const URLError& e) {
        EXPECT_EQ(e.code(), URLError::Code::networkConnectionLost);
    }
    // A single connection proves that the lost reply was not followed by a second attempt.
    EXPECT_EQ(closing.connectionCount(), 1);
}

} // namespace
