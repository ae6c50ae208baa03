#include "api/APIError.h"
#include "core/JsonCoder.h"
#include "platform/LineSplitter.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <thread>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

constexpr char generateRoute[] = "/api/private/mobile/assets/generate";

Endpoint generateEndpoint()
{
    Endpoint endpoint;
    endpoint.method = HTTPMethod::post;
    endpoint.path = QString::fromLatin1(generateRoute);
    endpoint.headers = {{QStringLiteral("Accept"), QStringLiteral("text/event-stream")}};
    endpoint.body = AnyEncodable(json::Json{{"assetId", "asset-1"}, {"taskId", "task-1"}});
    // With no retries by policy, a repeated request in these tests can only come from the token
    // refresh.
    endpoint.retryPolicy = RetryPolicy::none();
    return endpoint;
}

struct StreamedLines {
    int status = 0;
    int chunks = 0;
    QList<QByteArray> lines;
};

QCoro::Task<StreamedLines> readLines(APITransport& transport)
{
    StreamReply reply = co_await transport.sendStreaming(generateEndpoint());
    StreamedLines result;
    result.status = reply.response.statusCode;
    LineSplitter splitter;
    // An empty optional marks the end of the stream. A chunk may stop in the middle of a line, so
    // the splitter has to live across the whole loop.
    while (auto chunk = co_await reply.stream->next()) {
        ++result.chunks;
        result.lines += splitter.append(*chunk);
    }
    // A last line that no line break follows comes out only here.
    if (auto tail = splitter.finish())
        result.lines.append(*tail);
    co_return result;
}

// The stand-in's generation stream follows the writing of its document: this moves the writing
// on while a test reads the stream to its end.
class WritingClock {
public:
    explicit WritingClock(devserver::DevServer& server)
        : thread_([&server](std::stop_token stop) {
            while (!stop.stop_requested()) {
                server.advanceGenerations();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }

private:
    // The destructor of a jthread requests a stop and then joins, so the loop ends after at most
    // about one more round.
    std::jthread thread_;
};

TEST(StreamingReadTest, EventStreamArrivesPieceByPieceAndSplitsIntoLines)
{
    TestBackend backend;
    // Declared after backend and so destroyed before it: the clock's thread uses the server by
    // reference and has to be joined while the server still exists.
    const WritingClock writing(backend.server());
    const StreamedLines streamed = runTask(readLines(backend.transport()));
    EXPECT_EQ(streamed.status, 200);
    // More than one chunk shows that the reply was handed on as it came and not collected first.
    EXPECT_GT(streamed.chunks, 1);
    ASSERT_FALSE(streamed.lines.isEmpty());
    for (const QByteArray& line : streamed.lines) {
        EXPECT_FALSE(line.contains('\r')) << line.constData();
        EXPECT_FALSE(line.contains('\n')) << line.constData();
    }
    EXPECT_TRUE(std::any_of(streamed.lines.begin(), streamed.lines.end(),
                            [](const QByteArray& line) { return line.startsWith("data:"); }));
}

TEST(StreamingReadTest, RefreshesOnceAfter401)
{
    TestBackend backend;
    const WritingClock writing(backend.server());
    backend.tokens->refreshedTokens = {"token-2"};
    Fault unauthorized;
    unauthorized.status = 401;
    // The fault covers one request, so the repeat with the refreshed token gets the real stream.
    backend.server().failNext("POST", generateRoute, unauthorized);
    EXPECT_EQ(runTask(readLines(backend.transport())).status, 200);
    EXPECT_EQ(backend.tokens->refreshCount, 1);
    EXPECT_EQ(backend.server().requests("POST", generateRoute).back().header("Authorization"), "Bearer token-2");

    // Now the refresh itself fails. The caller still sees unauthorized, but no auth failure is
    // signalled; that takes a second 401 after a refresh that worked.
    backend.tokens->refreshError = std::make_exception_ptr(std::runtime_error("refused"));
    backend.server().failNext("POST", generateRoute, unauthorized);
    EXPECT_EQ(apiErrorKind([&] { runTask(readLines(backend.transport())); }), APIError::Kind::unauthorized);
    EXPECT_EQ(backend.tokens->authFailureCount, 0);
}

TEST(StreamingReadTest, ASecond401SignalsAuthFailureWithoutAThirdRequest)
{
    TestBackend backend;
    backend.tokens->refreshedTokens = {"token-2"};
    Fault unauthorized;
    unauthorized.status = 401;
    // The fault covers two requests: the first one and its repeat with the new token.
    backend.server().failNext("POST", generateRoute, unauthorized, 2);
    EXPECT_EQ(apiErrorKind([&] { runTask(readLines(backend.transport())); }), APIError::Kind::unauthorized);
    EXPECT_EQ(backend.tokens->refreshCount, 1);
    EXPECT_EQ(backend.tokens->authFailureCount, 1);
    EXPECT_EQ(backend.server().requests("POST", generateRoute).size(), 2u);
}

TEST(StreamingReadTest, ErrorBodyIsReadUpTo16KiBBeforeMapping)
{
    TestBackend backend;
    Fault failure;
    failure.status = 500;
    // The limit is 16 × 1024 = 16384 bytes, so 20000 bytes are cut. In ASCII a byte is a
    // character, which lets the length of the message be compared with the limit directly.
    failure.body = std::string(20000, 'x');
    failure.contentType = "text/plain";
    backend.server().failNext("POST", generateRoute, failure);
    try {
        runTask(readLines(backend.transport()));
        ADD_FAILURE() << "no error";
    } catch (const APIError& error) {
        EXPECT_EQ(error.kind(), APIError::Kind::serverError);
        EXPECT_EQ(error.statusCode(), 500);
        EXPECT_EQ(error.serverMessage().value_or(QString()).size(), 16384);
    }
}

} // namespace
