/*
 * Checks the API error type without any network: decoding a server's error body, the two kinds of
 * user text, access to the wrapped error and the test for an edited transcript. Most tests walk a
 * table of inputs and expected results, so a new rule is usually one more row. The tables keep an
 * absent value apart from an empty one, because the code under test treats them differently.
 */
#include "api/APIError.h"

#include "core/DecodingError.h"
#include "platform/URLError.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// Lets the tables state all three members in one short call, with nullopt for each member that
// should be absent.
ServerErrorPayload payload(std::optional<QString> message, std::optional<QString> code,
                           std::optional<bool> retryable)
{
    return ServerErrorPayload{std::move(message), std::move(code), retryable};
}

// An empty expected value means the body gives no payload at all. That differs from a payload
// whose three members are all absent, which is what "{}" gives.
struct DecodeCase {
    const char* body;
    std::optional<ServerErrorPayload> expected;
};

TEST(APIErrorTest, DecodesServerErrorPayloads)
{
    const QString m = QStringLiteral("Transcript changed");
    const QString c = QStringLiteral("TRANSCRIPT_EDITED");
    // When "error" is an object it is read alone, with nothing filled in from outside: in the
    // third row the outer code OUTER is dropped and the code stays absent. When "error" is a
    // string, null or an array, the outer members count instead.
    const DecodeCase cases[] = {
        {R"({"message":"Transcript changed","code":"TRANSCRIPT_EDITED","retryable":true})", payload(m, c, true)},
        {R"({"error":{"message":"Transcript changed","code":"TRANSCRIPT_EDITED","retryable":true}})",
         payload(m, c, true)},
        {R"({"error":{"message":"Transcript changed"},"message":"outer","code":"OUTER"})",
         payload(m, std::nullopt, std::nullopt)},
        // "error" that is not an object: the outer object is read.
        {R"({"error":"boom"})", payload(std::nullopt, std::nullopt, std::nullopt)},
        {R"({"error":null,"message":"outer"})", payload(QStringLiteral("outer"), std::nullopt, std::nullopt)},
        {R"({"error":["x"],"code":"OUTER"})", payload(std::nullopt, QStringLiteral("OUTER"), std::nullopt)},
        // A mistyped message or code fails at the top level, and is only absent inside "error".
        {R"({"message":42})", std::nullopt},
        {R"({"message":"m","code":7})", std::nullopt},
        {R"({"error":"boom","message":42})", std::nullopt},
        {R"({"error":{"message":42,"code":"TRANSCRIPT_EDITED"}})", payload(std::nullopt, c, std::nullopt)},
        {R"({"error":{"code":{"x":1},"retryable":false}})", payload(std::nullopt, std::nullopt, false)},
        // A mistyped retryable is absent everywhere.
        {R"({"message":"m","retryable":"true"})", payload(QStringLiteral("m"), std::nullopt, std::nullopt)},
        {R"({"error":{"retryable":1}})", payload(std::nullopt, std::nullopt, std::nullopt)},
        // Null is missing; unknown keys are ignored.
        {R"({"message":null,"code":null,"retryable":null})", payload(std::nullopt, std::nullopt, std::nullopt)},
        {R"({"status":500,"detail":"x"})", payload(std::nullopt, std::nullopt, std::nullopt)},
        {"{}", payload(std::nullopt, std::nullopt, std::nullopt)},
        // Not a JSON object.
        {R"(["message"])", std::nullopt},
        {R"("Internal Server Error")", std::nullopt},
        {"42", std::nullopt},
        {"null", std::nullopt},
        {"Internal Server Error", std::nullopt},
        {"", std::nullopt},
        {R"({"message":"m")", std::nullopt},
    };
    // The whole optional is compared, so a row checks both whether there is a payload and what its
    // members hold. The body is printed to tell which row failed.
    for (const DecodeCase& c : cases)
        EXPECT_EQ(ServerErrorPayload::decode(QByteArray(c.body)), c.expected) << c.body;
}

TEST(APIErrorTest, UserMessages)
{
    // Built once, so that the expected text in the last row can be made from the very error that
    // is wrapped there.
    const DecodingError decoding = DecodingError::keyNotFound(QStringLiteral("items.0"), QStringLiteral("id"));
    // A missing message reads "Unknown", while an empty one stays empty and leaves the text ending
    // in a colon and a space. For a wrapped error the text is a prefix followed by that error's
    // own message.
    const std::pair<APIError, QString> cases[] = {
        {APIError::serverError(500, std::nullopt, std::nullopt), QStringLiteral("Server error (500): Unknown")},
        {APIError::serverError(404, QStringLiteral("Not found"), payload(std::nullopt, std::nullopt, std::nullopt)),
         QStringLiteral("Server error (404): Not found")},
        {APIError::serverError(1000, QString(), std::nullopt), QStringLiteral("Server error (1000): ")},
        {APIError::unauthorized(), QStringLiteral("Unauthorized (401): Session expired.")},
        {APIError::timeout(), QStringLiteral("Request timed out.")},
        {APIError::networkError(std::make_exception_ptr(URLError(URLError::Code::timedOut))),
         QStringLiteral("Network error: The request timed out.")},
        {APIError::decodingError(std::make_exception_ptr(decoding)),
         QStringLiteral("Decoding error: ") + decoding.userMessage()},
    };
    for (const auto& [error, expected] : cases) {
        EXPECT_EQ(error.userMessage(), expected);
        // what() must give the same text as UTF-8, so code that catches a plain std::exception
        // sees the same message.
        EXPECT_STREQ(error.what(), expected.toUtf8().constData());
    }
    // Without this, the decoding row would also pass if the wrapped error had no text, since both
    // sides would then end after the prefix.
    EXPECT_FALSE(decoding.userMessage().isEmpty());
}

TEST(APIErrorTest, UserSentencesAndTheirFallback)
{
    const auto network = std::make_exception_ptr(URLError(URLError::Code::timedOut));
    // These are sentences for people, so they leave out status codes and wrapped details. A
    // server's message is shown as it is, even when it is empty, and a missing one gives the
    // general sentence, not the caller's fallback.
    const std::pair<std::exception_ptr, QString> cases[] = {
        {std::make_exception_ptr(APIError::serverError(500, std::nullopt, std::nullopt)),
         QStringLiteral("Something went wrong. Please try again.")},
        {std::make_exception_ptr(APIError::serverError(409, QString(), std::nullopt)), QString()},
        {std::make_exception_ptr(APIError::serverError(404, QStringLiteral("Not found"), std::nullopt)),
         QStringLiteral("Not found")},
        {std::make_exception_ptr(APIError::networkError(network)),
         QStringLiteral("Unable to connect. Check your internet connection and try again.")},
        {std::make_exception_ptr(APIError::decodingError(network)),
         QStringLiteral("Received an unexpected response. Please try again.")},
        {std::make_exception_ptr(APIError::unauthorized()), QStringLiteral("Session expired. Please sign in again.")},
        {std::make_exception_ptr(APIError::timeout()), QStringLiteral("The request timed out. Please try again.")},
        {network, QStringLiteral("Fallback.")},
    };
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(userFacingMessage(error, QStringLiteral("Fallback.")), expected);
}

TEST(APIErrorTest, KeepsTheUnderlyingError)
{
    // The cancelled code differs from the timeout used in the other tests, so finding it again
    // shows that the given error was kept.
    const APIError error = APIError::networkError(std::make_exception_ptr(URLError(URLError::Code::cancelled)));
    EXPECT_EQ(error.kind(), APIError::Kind::networkError);
    // An exception_ptr does not reveal its type, so the error is thrown again and caught as the
    // type expected.
    try {
        std::rethrow_exception(error.underlying());
    } catch (const URLError& underlying) {
        EXPECT_EQ(underlying.code(), URLError::Code::cancelled);
    }
}

TEST(APIErrorTest, RecognisesAnEditedTranscriptExactly)
{
    // Fixes the message and the retryable flag, so that the rows using it differ only in status
    // and code.
    const auto withCode = [](const char* code) { return payload(QStringLiteral("m"), QString::fromLatin1(code), false); };
    // Two things must hold together: status 409 and a payload code equal to TRANSCRIPT_EDITED to
    // the letter. Lower case or a trailing space fails, as does the right code with status 500 or
    // 400. The message plays no part: the second row has none and is true, while a row with the
    // code as its message and no payload is false.
    const std::pair<APIError, bool> cases[] = {
        {APIError::serverError(409, QStringLiteral("m"), withCode("TRANSCRIPT_EDITED")), true},
        {APIError::serverError(409, std::nullopt, payload(std::nullopt, QStringLiteral("TRANSCRIPT_EDITED"),
                                                          std::nullopt)),
         true},
        {APIError::serverError(409, QStringLiteral("m"), withCode("transcript_edited")), false},
        {APIError::serverError(409, QStringLiteral("m"), withCode("TRANSCRIPT_EDITED ")), false},
        {APIError::serverError(409, QStringLiteral("m"), withCode("CONFLICT")), false},
        {APIError::serverError(409, QStringLiteral("m"), payload(QStringLiteral("m"), std::nullopt, std::nullopt)),
         false},
        {APIError::serverError(409, QStringLiteral("TRANSCRIPT_EDITED"), std::nullopt), false},
        {APIError::serverError(500, QStringLiteral("m"), withCode("TRANSCRIPT_EDITED")), false},
        {APIError::serverError(400, QStringLiteral("m"), withCode("TRANSCRIPT_EDITED")), false},
        {APIError::unauthorized(), false},
        {APIError::timeout(), false},
    };
    // The error's own text names the failing row, though rows with the same status and message
    // print alike.
    for (const auto& [error, expected] : cases)
        EXPECT_EQ(error.isTranscriptEdited(), expected) << error.userMessage().toStdString();
}

} // namespace
} // namespace keldra
