/*
 * Checks how errors from the email calls are turned into one EmailFailure that the user can read,
 * and how ids and query values are escaped. A table feeds ready-made exceptions to
 * EmailFailure::from and compares whole failures, so both the kind and its details count. The last
 * test joins the two parts: a real call with a refused id throws, the exception is classified, and
 * the server has seen no request.
 */
#include "api/APIError.h"
#include "api/catalog/EmailEndpoints.h"
#include "api/catalog/EmailFailure.h"
#include "devserver/DevServer.h"
#include "platform/URLError.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace keldra;
using namespace keldra::test;

namespace {

// Builds the exception without throwing it. The server message falls back to the payload message,
// so a row needs to give both only when they differ.
std::exception_ptr serverError(int status, std::optional<QString> code, std::optional<QString> message = std::nullopt,
                               std::optional<QString> serverMessage = std::nullopt)
{
    std::optional<ServerErrorPayload> payload;
    // With neither code nor message there is no payload at all, which is a different case from a
    // payload without a code.
    if (code || message)
        payload = ServerErrorPayload{message, code, std::nullopt};
    return std::make_exception_ptr(APIError::serverError(status, serverMessage ? serverMessage : message, payload));
}

// A known code wins over the status and must match exactly, including letter case. Otherwise the
// status decides: 502 and 503 count as a connection problem, 400 and 422 as an unexpected answer.
// For a refused request the text comes from the payload message, then from the "error" member of
// the body, and last from a fixed sentence.
TEST(EmailFailureTest, ClassifiesEveryErrorIntoOneCase)
{
    using K = EmailFailure::Kind;
    // The row that uses this passes it as the server message and leaves the payload message
    // absent, so the text has to be read out of the JSON.
    const QString cursorBody = QStringLiteral(R"({"code":"invalid_cursor","error":"That page is gone."})");
    const struct {
        const char* name;
        std::exception_ptr error;
        EmailFailure expected;
    } cases[] = {
        {"a code decides before the status", serverError(503, QStringLiteral("body_changed")), EmailFailure::of(K::bodyChanged)},
        {"no code on a 503", serverError(503, std::nullopt, std::nullopt, QStringLiteral("down")), EmailFailure::network(true)},
        {"no payload on a 422", serverError(422, std::nullopt), EmailFailure::network(false)},
        {"letter case counts", serverError(400, QStringLiteral("Body_Changed")), EmailFailure::network(false)},
        {"unknown code on a 502", serverError(502, QStringLiteral("whatever")), EmailFailure::network(true)},
        {"disabled", serverError(403, QStringLiteral("email_search_disabled")), EmailFailure::of(K::disabled)},
        {"interest", serverError(403, QStringLiteral("email_interest_disabled")), EmailFailure::of(K::interestUnavailable)},
        {"no accounts", serverError(409, QStringLiteral("no_gmail_accounts")), EmailFailure::of(K::noAccounts)},
        {"account", serverError(404, QStringLiteral("unknown_account")), EmailFailure::of(K::accountNotFound)},
        {"meaning", serverError(409, QStringLiteral("mode_not_available")), EmailFailure::of(K::meaningUnavailable)},
        {"conflict", serverError(409, QStringLiteral("operation_conflict")), EmailFailure::of(K::operationConflict)},
        {"unknown thread", serverError(404, QStringLiteral("unknown_thread")), EmailFailure::threadUnavailable(false)},
        {"deleted thread", serverError(410, QStringLiteral("thread_deleted")), EmailFailure::threadUnavailable(true)},
        {"source", serverError(503, QStringLiteral("source_unavailable")), EmailFailure::of(K::notReadable)},
        // The server message is then the whole body: its "error" text is what the user reads.
        {"top-level error text", serverError(400, QStringLiteral("invalid_cursor"), std::nullopt, cursorBody),
            EmailFailure::invalidRequest(QStringLiteral("That page is gone."))},
        {"payload message", serverError(400, QStringLiteral("invalid_selection"), QStringLiteral("Pick a part.")),
            EmailFailure::invalidRequest(QStringLiteral("Pick a part."))},
        {"no server message", serverError(400, QStringLiteral("invalid_request")),
            EmailFailure::invalidRequest(QStringLiteral("That request was not accepted."))},
        {"network", std::make_exception_ptr(APIError::networkError({})), EmailFailure::network(true)},
        {"timeout", std::make_exception_ptr(APIError::timeout()), EmailFailure::network(true)},
        {"decoding", std::make_exception_ptr(APIError::decodingError({})), EmailFailure::network(false)},
        {"unauthorized", std::make_exception_ptr(APIError::unauthorized()), EmailFailure::of(K::unauthorized)},
        {"a refused id", std::make_exception_ptr(URLError(URLError::Code::badURL)), EmailFailure::network(true)},
        {"anything else", std::make_exception_ptr(std::runtime_error("x")), EmailFailure::network(true)},
        {"already a failure", std::make_exception_ptr(EmailFailure::of(K::noAccounts)), EmailFailure::of(K::noAccounts)},
    };
    // EXPECT_EQ goes on after a mismatch, so one run lists every row that is classified wrongly,
    // each by its name.
    for (const auto& c : cases)
        EXPECT_EQ(EmailFailure::from(c.error), c.expected) << c.name;
}

TEST(EmailFailureTest, SaysOneSentencePerCase)
{
    // The flag separates a Thread that was deleted from one that just can't be found.
    EXPECT_EQ(EmailFailure::threadUnavailable(true).message(), "That Thread was deleted.");
    EXPECT_EQ(EmailFailure::threadUnavailable(false).message(), "That Thread isn't available.");
    // Here true means that the server couldn't be reached and false that its answer made no sense,
    // and the user gets different advice.
    EXPECT_EQ(EmailFailure::network(true).message(), "Couldn't reach Keldra. Check your connection and try again.");
    EXPECT_EQ(EmailFailure::network(false).message(), "Keldra sent something unexpected. Please try again.");
    // The text given to invalidRequest is shown unchanged.
    EXPECT_EQ(EmailFailure::invalidRequest(QStringLiteral("As sent.")).userMessage(), "As sent.");
    EXPECT_EQ(EmailFailure::of(EmailFailure::Kind::bodyChanged).message(),
              "This email changed since you opened it. Open it again to continue.");
    // Both have the same kind, so equality must include the flag. Without that the table above
    // could not tell its two network outcomes apart.
    EXPECT_NE(EmailFailure::network(true), EmailFailure::network(false));
}

TEST(EmailFailureTest, BuildsQueryParametersAndSegments)
{
    QStringList parameters;
    // A parameter without a value adds nothing, not even its name.
    appendQueryParameter(QStringLiteral("match"), std::nullopt, parameters);
    EXPECT_TRUE(parameters.isEmpty());
    // The name goes in as given and only the value is escaped. "&", "=", "+", "#" and the space
    // become percent codes, while "/" and "?" may stay in a query.
    appendQueryParameter(QStringLiteral("m&x"), QStringLiteral("a&b=c+d#e f/g?"), parameters);
    EXPECT_EQ(parameters, QStringList{QStringLiteral("m&x=a%26b%3Dc%2Bd%23e%20f/g?")});
    // In a path segment the slash must be escaped too, or "a/b c" would become two segments.
    EXPECT_EQ(encodedPathSegment(QStringLiteral("a/b c")), "a%2Fb%20c");
    // Dots have no protective escape, since URLs treat %2E like a dot, so the id is refused
    // instead.
    EXPECT_THROW(encodedPathSegment(QStringLiteral("..")), URLError);
}

// A refused id sends nothing and reads to the user as a connection failure.
TEST(EmailFailureTest, ARefusedIdSendsNothing)
{
    // Created only here, because the other tests of this group need no server.
    TestBackend backend;
    const EmailEndpoints endpoints{backend.client()};
    try {
        runTask(endpoints.setEmailFlag(QStringLiteral("google"), QStringLiteral("."), true));
        // FAIL leaves the test with a return, not an exception, so the handler below doesn't
        // swallow it.
        FAIL() << "sent";
    } catch (...) {
        // The current exception is only available inside the handler, so it is classified here.
        EXPECT_EQ(EmailFailure::from(std::current_exception()), EmailFailure::network(true));
    }
    EXPECT_TRUE(backend.server().requests().empty());
}

} // namespace
