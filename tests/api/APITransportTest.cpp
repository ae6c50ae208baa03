/*
 * Checks what the transport does between a built request and a decoded reply: refreshing after a
 * 401, resending, mapping failures to errors, logging, and limiting how many requests are out at
 * once. Scripted replies on the test backend cover HTTP answers, while a FaultServer, reached by
 * pointing the backend at it, covers broken, silent and held connections. Attempts are counted
 * from the server's recorded requests or from the captured "[API]" lines. Both the output and the
 * crash log are shared by the calls in a test, so the order of calls and checks matters.
 */
#include "api/APIError.h"
#include "api/catalog/PushEndpoints.h"
#include "core/Defaults.h"
#include "core/JsonCoder.h"
#include "logging/CrashReporter.h"
#include "platform/URLError.h"
#include "support/APIErrorKind.h"
#include "support/FaultServer.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <algorithm>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

constexpr char recordPath[] = "/api/private/mobile/record";

// The smallest reply that needs both a required member and a date. Its name also appears in the
// decoding log lines that the tests look for.
struct Record {
    QString id;
    Timestamp createdAt;
};

void from_json(const json::Json& j, Record& record)
{
    record.id = json::required<QString>(j, "id");
    // The date goes through the transport's own decoder, so the tests cover the date forms it
    // accepts and the error it raises for others.
    record.createdAt = APITransport::decodeDate(j.at("createdAt"));
}

// Builds the request and sends it as one blocking step. It stands outside the fixture because the
// timeout test brings a backend of its own.
template <class T>
T sendThrough(TestBackend& backend, HTTPMethod method = HTTPMethod::get, RetryPolicy policy = RetryPolicy::once())
{
    Endpoint endpoint;
    endpoint.method = method;
    endpoint.path = QString::fromLatin1(recordPath);
    endpoint.retryPolicy = policy;
    // The lambda captures nothing and takes its inputs as parameters, because a coroutine keeps
    // its parameters in its own frame while it is suspended, but not the captures of its lambda.
    return runTask([](TestBackend& backend, Endpoint endpoint) -> QCoro::Task<T> {
        URLRequest request = co_await backend.builder().build(endpoint);
        // The endpoint may be moved only here, since building the request above still reads it.
        co_return co_await backend.transport().send<T>(std::move(request), std::move(endpoint));
    }(backend, std::move(endpoint)));
}

class APITransportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The "[API]" timing lines are written only while this setting is on, and many tests count
        // them.
        Defaults::shared().setBool(QStringLiteral("keldra_diagnostics_enabled"), true);
        // Entries still waiting from an earlier test are written out first, otherwise they could
        // land in the log after it was cleared.
        CrashReporter::shared().waitForPending();
        CrashReporter::shared().clearLog();
    }
    // The key is removed, not set to false, so later tests find the setting as if it had never
    // been touched.
    void TearDown() override { Defaults::shared().remove(QStringLiteral("keldra_diagnostics_enabled")); }

    template <class T>
    T send(HTTPMethod method = HTTPMethod::get, RetryPolicy policy = RetryPolicy::once())
    {
        return sendThrough<T>(backend, method, policy);
    }

    // Entries may still be waiting to be written when a send returns, so the log is read only
    // after they are in.
    QString crashLog()
    {
        CrashReporter::shared().waitForPending();
        return CrashReporter::shared().readLog();
    }

    // Counts GET requests alone, which is what send uses unless told otherwise.
    int requestCount() { return int(backend.server().requests("GET", recordPath).size()); }

    TestBackend backend;
    OutputCapture output;
};

TEST_F(APITransportTest, DecodesReplyWithBothDateForms)
{
    backend.server().failNext("GET", recordPath, scriptedReply(200, R"({"id":"a","createdAt":"2025-01-02T03:04:05.678Z"})"));
    backend.server().failNext("GET", recordPath, scriptedReply(200, R"({"id":"b","createdAt":"2025-01-02T03:04:05Z"})"));
    // The first reply has a fraction of .678 seconds, which is accepted on reading and dropped by
    // this format, so both forms come out as 03:04:05Z.
    EXPECT_EQ(timestamp::formatInternetDateTime(send<Record>().createdAt), "2025-01-02T03:04:05Z");
    EXPECT_EQ(send<Record>().id, "b");
    EXPECT_EQ(output.linesStartingWith("[API] GET /api/private/mobile/record 200 (").size(), 2);
}

TEST_F(APITransportTest, BareDateFailsWithItsDescription)
{
    // The date has no time part, which neither accepted form allows. The reply is otherwise sound,
    // so the failure must come from the date.
    backend.server().failNext("GET", recordPath, scriptedReply(200, R"({"id":"a","createdAt":"2025-01-02"})"));
    try {
        send<Record>();
        FAIL() << "expected a decoding error";
    } catch (const APIError& error) {
        ASSERT_EQ(error.kind(), APIError::Kind::decodingError);
        // The log line names the type and ends with the reason, and the same reason can be read
        // from the wrapped error below. The preview line then shows the start of the body that
        // failed.
        const QStringList failed = output.linesStartingWith("[APITransport] Failed to decode Record: ");
        ASSERT_EQ(failed.size(), 1);
        EXPECT_TRUE(failed[0].endsWith(": Cannot decode date: 2025-01-02")) << qPrintable(failed[0]);
        try {
            std::rethrow_exception(error.underlying());
        } catch (const DecodingError& underlying) {
            EXPECT_EQ(underlying.debugDescription(), "Cannot decode date: 2025-01-02");
        }
        EXPECT_EQ(output.linesStartingWith("[APITransport] JSON preview: {\"id\":\"a\"").size(), 1);
    }
}

TEST_F(APITransportTest, RefreshesOnceAfter401AndResendsWithTheNewToken)
{
    backend.tokens->refreshedTokens = {"token-refreshed"};
    // From here on the first token is no longer valid on the server, so the resend has to carry
    // the new one.
    backend.server().revokeToken(TestBackend::initialToken);
    backend.server().failNext("GET", recordPath, scriptedReply(401, "{}"));
    backend.server().failNext("GET", recordPath, scriptedReply(200, R"({"id":"a","createdAt":"2025-01-02T03:04:05Z"})"));

    EXPECT_EQ(send<Record>().id, "a");
    const auto requests = backend.server().requests("GET", recordPath);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-initial");
    EXPECT_EQ(requests[1].header("Authorization"), "Bearer token-refreshed");
    EXPECT_EQ(backend.tokens->refreshCount, 1);
    EXPECT_EQ(backend.tokens->authFailureCount, 0);
    // The timing line is written once per attempt, so a call that was refreshed and sent again
    // leaves two.
    EXPECT_EQ(output.linesStartingWith("[API] GET ").size(), 2);
}

TEST_F(APITransportTest, ServerErrorOnTheResendAfter401EndsUnauthorizedButIsRecorded)
{
    // The 401 leads to a refresh and a resend, and the resend meets a 500. The caller is told
    // unauthorized, yet the crash log records the 500 and leaves out the 401.
    backend.server().failNext("GET", recordPath, scriptedReply(401, "{}"));
    backend.server().failNext("GET", recordPath, scriptedReply(500, R"({"message":"boom"})"));
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::unauthorized);
    const QString log = crashLog();
    EXPECT_TRUE(log.contains("] ")) << qPrintable(log);
    EXPECT_TRUE(log.contains(" GET /api/private/mobile/record -> 500\n")) << qPrintable(log);
    EXPECT_FALSE(log.contains("-> 401"));
}

TEST_F(APITransportTest, Second401SignalsAuthFailureOnce)
{
    // Three 401 replies are queued but two are used: one for the first attempt and one for the
    // resend. A further attempt would also get a 401 and raise the count to 3.
    backend.server().failNext("GET", recordPath, scriptedReply(401, "{}"), 3);
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::unauthorized);
    EXPECT_EQ(requestCount(), 2);
    EXPECT_EQ(backend.tokens->refreshCount, 1);
    EXPECT_EQ(backend.tokens->authFailureCount, 1);
    // This is the text an empty log reads as: a 401 is not recorded as a crash log entry.
    EXPECT_EQ(crashLog(), "(empty)");
}

TEST_F(APITransportTest, FailedRefreshEndsUnauthorizedWithoutResend)
{
    // With no new token there is nothing to resend with, so the count stays at 1. The auth failure
    // signal is not given either, because the refresh failed for a network reason and the session
    // was not refused a second time.
    backend.tokens->refreshError = std::make_exception_ptr(URLError(URLError::Code::cannotConnectToHost));
    backend.server().failNext("GET", recordPath, scriptedReply(401, "{}"));
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::unauthorized);
    EXPECT_EQ(requestCount(), 1);
    EXPECT_EQ(backend.tokens->authFailureCount, 0);
}

TEST_F(APITransportTest, TransientFailureThen401SignalsWithoutRefresh)
{
    Fault broken;
    // The cut-off body counts as a lost connection and uses up the one resend. When that resend
    // gets a 401 there is no attempt left for a refresh, so the failure is signalled at once: 2
    // requests, 0 refreshes, 1 signal.
    broken.truncateBody = true;
    broken.status = 200;
    broken.body = R"({"id":"a","createdAt":"2025-01-02T03:04:05Z"})";
    backend.server().failNext("GET", recordPath, broken);
    backend.server().failNext("GET", recordPath, scriptedReply(401, "{}"));

    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::unauthorized);
    EXPECT_EQ(requestCount(), 2);
    EXPECT_EQ(backend.tokens->refreshCount, 0);
    EXPECT_EQ(backend.tokens->authFailureCount, 1);
}

TEST_F(APITransportTest, ErrorStatusesBecomeServerErrors)
{
    struct Case {
        int status;
        std::string body;
        std::optional<QString> message;
        bool hasPayload;
    };
    // The message comes from the payload if it has one, otherwise from the raw body. So "oops" is
    // its own message, an empty body gives an empty message and not a missing one, and the 409
    // payload, which has a code but no message, leaves the whole JSON text as the message.
    const Case cases[] = {
        {500, R"({"message":"boom"})", QStringLiteral("boom"), true},
        {500, "oops", QStringLiteral("oops"), false},
        {404, "", QString(), false},
        {409, R"({"error":{"code":"TRANSCRIPT_EDITED"}})", QStringLiteral(R"({"error":{"code":"TRANSCRIPT_EDITED"}})"), true},
    };
    for (const Case& c : cases) {
        // The replies are labelled as plain text, so payloads are found by trying to read the body
        // and not by its content type.
        backend.server().failNext("POST", recordPath, scriptedReply(c.status, c.body, "text/plain"));
        try {
            send<Record>(HTTPMethod::post, RetryPolicy::none());
            ADD_FAILURE() << "no error for " << c.status;
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Kind::serverError);
            EXPECT_EQ(error.statusCode(), c.status);
            EXPECT_EQ(error.serverMessage().value_or("<none>"), c.message.value_or("<none>")) << c.body;
            EXPECT_EQ(error.payload().has_value(), c.hasPayload) << c.body;
        }
    }
    EXPECT_TRUE(crashLog().contains("POST /api/private/mobile/record -> 404\n"));
}

TEST_F(APITransportTest, NotModifiedOnTypedSendIsADecodingError)
{
    // A 304 has no body to decode and the typed send has no earlier value to give back, so it ends
    // as an error of decoding and not of the server.
    backend.server().failNext("GET", recordPath, scriptedReply(304, ""));
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::decodingError);
}

TEST_F(APITransportTest, ReplyShapesOfOptionalAndAcknowledgementRecords)
{
    // The same body "null" has three outcomes: an optional record is empty, an acknowledgement is
    // accepted, and a plain record fails.
    backend.server().failNext("GET", recordPath, scriptedReply(200, "null"));
    EXPECT_FALSE(send<std::optional<Record>>().has_value());

    backend.server().failNext("GET", recordPath, scriptedReply(200, "null"));
    EXPECT_NO_THROW(send<APIClient::EmptyResponse>());

    backend.server().failNext("GET", recordPath, scriptedReply(200, "null"));
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::decodingError);

    // An empty body is no JSON at all, so even the acknowledgement type, which accepts "null",
    // refuses it.
    backend.server().failNext("GET", recordPath, scriptedReply(200, ""));
    EXPECT_EQ(apiErrorKind([&] { send<APIClient::EmptyResponse>(); }), APIError::Kind::decodingError);

    backend.server().failNext("GET", recordPath, scriptedReply(200, R"([{"id":"x","createdAt":"2025-01-02T03:04:05Z"}])"));
    EXPECT_EQ(send<std::vector<Record>>().at(0).id, "x");
}

TEST_F(APITransportTest, DecodingFailureNamesGenericTypesAndPreviewsBytes)
{
    // An object arrives where a list is expected. The log writes the list type as Array<Record>,
    // not under its C++ name.
    backend.server().failNext("GET", recordPath, scriptedReply(200, R"({"id":1})"));
    EXPECT_EQ(apiErrorKind([&] { send<std::vector<Record>>(); }), APIError::Kind::decodingError);
    EXPECT_EQ(output.linesStartingWith("[APITransport] Failed to decode Array<Record>: ").size(), 1);

    // 999 ASCII bytes and a two-byte character cut at byte 1000: not valid UTF-8.
    std::string cut(999, 'x');
    // The text is not JSON either, so decoding fails and the preview line is written.
    cut += "\xC3\xA9";
    backend.server().failNext("GET", recordPath, scriptedReply(200, cut));
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::decodingError);
    EXPECT_EQ(output.linesStartingWith("[APITransport] JSON preview: <non-utf8>").size(), 1);
}

TEST_F(APITransportTest, WithDiagnosticsOffOnlyTheTimingLineIsSilenced)
{
    Defaults::shared().setBool(QStringLiteral("keldra_diagnostics_enabled"), false);
    backend.server().failNext("GET", recordPath, scriptedReply(500, "{}"));
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::serverError);
    // The object lacks both members, so this 200 fails to decode. It is the source of the single
    // decoding line counted below, as the 500 before it writes none.
    backend.server().failNext("GET", recordPath, scriptedReply(200, "{}"));
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::decodingError);

    EXPECT_TRUE(output.linesStartingWith("[API] ").isEmpty());
    EXPECT_EQ(output.linesStartingWith("[APITransport] Failed to decode").size(), 1);
    // Records of server errors do not depend on the diagnostics setting.
    EXPECT_TRUE(crashLog().contains("GET /api/private/mobile/record -> 500"));
}

// Adds sends against a server that breaks the connection. sendTo checks the error and returns how
// many attempts the transport made, which the tests compare with the retry policy.
class NetworkFaultTest : public APITransportTest {
protected:
    int sendTo(FaultServer::Behaviour behaviour, HTTPMethod method, RetryPolicy policy, URLError::Code expected)
    {
        // A fresh server is made for each call and ends with it, so the backend has to be pointed
        // at the new address every time.
        FaultServer server(behaviour);
        backend.pointAt(server.baseURL());
        try {
            send<Record>(method, policy);
            ADD_FAILURE() << "no error";
        } catch (const APIError& error) {
            EXPECT_EQ(error.kind(), APIError::Kind::networkError);
            try {
                std::rethrow_exception(error.underlying());
            } catch (const URLError& underlying) {
                EXPECT_EQ(underlying.code(), expected);
            }
        }
        // Qt itself resends once when a connection closes before any reply byte, so count the
        // transport's own attempts.
        const int attempts = int(output.linesStartingWith("[API] ").size());
        // Clearing the captured lines makes the next call in the same test count from zero.
        output.clear();
        return attempts;
    }
};

TEST_F(NetworkFaultTest, TransientFailuresOfReadsAreResentOnce)
{
    EXPECT_EQ(sendTo(FaultServer::Behaviour::closeBeforeAnyByte, HTTPMethod::get, RetryPolicy::once(),
                     URLError::Code::networkConnectionLost),
              2);
    // A custom policy of 5 still gives two attempts: the policy can switch the resend off, as
    // custom(0) shows, but cannot add more.
    EXPECT_EQ(sendTo(FaultServer::Behaviour::partialReplyThenClose, HTTPMethod::get, RetryPolicy::custom(5),
                     URLError::Code::networkConnectionLost),
              2);
    EXPECT_EQ(sendTo(FaultServer::Behaviour::closeBeforeAnyByte, HTTPMethod::get, RetryPolicy::custom(0),
                     URLError::Code::networkConnectionLost),
              1);
    EXPECT_EQ(sendTo(FaultServer::Behaviour::closeBeforeAnyByte, HTTPMethod::post, RetryPolicy::none(),
                     URLError::Code::networkConnectionLost),
              1);
    const QString log = crashLog();
    // Every attempt is recorded, not just the final failure of a call: 2 + 2 + 1 + 1 = 6.
    EXPECT_EQ(log.count("[NETWORK] "), 6) << qPrintable(log);
    EXPECT_TRUE(log.contains(" POST /api/private/mobile/record | Error: The network connection was lost.\n"));
}

TEST(APITransportTimeoutTest, SilentServerTimesOutAndIsResentForReadsOnly)
{
    // The short limit of 300 ms makes the silent server fail quickly. A read waits through it
    // twice.
    TestBackend shortTimeout(std::chrono::milliseconds(300));
    for (const auto& [method, expectedConnections] : {std::pair{HTTPMethod::get, 2}, {HTTPMethod::post, 1}}) {
        FaultServer server(FaultServer::Behaviour::neverAnswer);
        shortTimeout.pointAt(server.baseURL());
        try {
            sendThrough<Record>(shortTimeout, method,
                                method == HTTPMethod::get ? RetryPolicy::once() : RetryPolicy::none());
            ADD_FAILURE() << "no error";
        } catch (const APIError& error) {
            // A timeout of the connection arrives as a network error that wraps it, not as the
            // separate timeout kind.
            EXPECT_EQ(error.kind(), APIError::Kind::networkError);
            EXPECT_EQ(error.userMessage(), "Network error: The request timed out.");
        }
        // Connections can stand for attempts here because the server holds them open without
        // answering, so none closes early.
        EXPECT_EQ(server.connectionCount(), expectedConnections);
    }
}

// Sends one request with its number in the query, so the order of arrival can be read on the
// server. The transport and the counter are held by reference and must outlive the task, and the
// counter rises only if the send does not throw.
QCoro::Task<void> sendNumbered(APITransport& transport, int n, int& completed)
{
    Endpoint endpoint;
    endpoint.path = QString::fromLatin1(recordPath);
    endpoint.queryItems = {QueryItem{QStringLiteral("n"), QString::number(n)}};
    QString replyTypeName = QStringLiteral("Empty");
    co_await transport.sendEndpoint(std::move(endpoint), std::move(replyTypeName), {});
    ++completed;
}

// The program's one session lets three requests per server out at once; the others wait and go
// in the order they came, one as each answer arrives.
TEST(APITransportAdmissionTest, TenCallsReachAServerThreeAtATimeInTheirOrder)
{
    TestBackend backend;
    FaultServer server(FaultServer::Behaviour::holdReplies);
    backend.pointAt(server.baseURL());
    APITransport transport(backend.transport().sharedRequestBuilder(), backend.tokens);
    constexpr int callCount = 10;
    int completed = 0;
    std::vector<QCoro::Task<void>> calls;
    // The tasks start in this order as they are called, and the vector keeps them alive until all
    // have ended.
    for (int n = 0; n < callCount; ++n)
        calls.push_back(sendNumbered(transport, n, completed));
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 3; }));
    // Gives a fourth request that was wrongly let out a chance to arrive before the count is
    // checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(server.received().size(), 3);
    for (int answered = 0; answered < callCount; ++answered) {
        // Each answer frees a place for one waiting call, so three stay held while enough calls
        // remain: 3 up to the seventh answer, 3 before the eighth, then 2 and 1.
        ASSERT_TRUE(waitUntil([&] { return server.heldCount() == std::min(3, callCount - answered); }));
        server.answerHeld();
    }
    ASSERT_TRUE(waitUntil([&] { return completed == callCount; }));
    EXPECT_EQ(server.mostHeldAtOnce(), 3);

    const auto numbered = [](int n) { return QByteArray(recordPath) + "?n=" + QByteArray::number(n); };
    QList<QByteArray> first = server.received().mid(0, 3);
    // The first three go out together on separate connections and may arrive in any order, so they
    // are compared sorted. The numbers have one digit, so sorting as text keeps them in numeric
    // order.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (QList<QByteArray>{numbered(0), numbered(1), numbered(2)}));
    QList<QByteArray> rest;
    for (int n = 3; n < callCount; ++n)
        rest.append(numbered(n));
    // From the fourth on, a request goes out only after an answer, so their order on the server is
    // fixed and compared as it stands.
    EXPECT_EQ(server.received().mid(3), rest);
}

// Holds the stream open until it ends and then sets the flag, whether it returned or threw. The
// exception is swallowed because the test only asks when the stream is over.
QCoro::Task<void> holdPushStream(const APIClient& client, QObject* owner, bool& ended)
{
    try {
        const PushEndpoints endpoints(client);
        QString deviceToken = QStringLiteral("device");
        co_await endpoints.openPushStream(deviceToken, owner);
    } catch (const std::exception&) {
    }
    ended = true;
}

// The push channel's stream stays open for as long as it is read: it takes none of the places.
TEST(APITransportAdmissionTest, ThePushStreamTakesNoPlaceOfTheSharedSession)
{
    TestBackend backend;
    FaultServer server(FaultServer::Behaviour::holdReplies);
    backend.pointAt(server.baseURL());
    // The stream and the plain calls must use the same transport, otherwise they would not compete
    // for the same places.
    const auto transport = std::make_shared<APITransport>(backend.transport().sharedRequestBuilder(), backend.tokens);
    const APIClient client(transport, transport->sharedRequestBuilder());
    auto owner = std::make_unique<QObject>();
    bool streamEnded = false;
    auto stream = holdPushStream(client, owner.get(), streamEnded);
    // The stream has to be open before the calls begin, so that it would already occupy a place if
    // it counted.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 1; }));

    int completed = 0;
    std::vector<QCoro::Task<void>> calls;
    for (int n = 0; n < 3; ++n)
        calls.push_back(sendNumbered(*transport, n, completed));
    // Four held requests are the stream and three calls. If the stream took a place, the count
    // would stop at 3.
    ASSERT_TRUE(waitUntil([&] { return server.heldCount() == 4; }));
    // Destroying the owner ends the stream, so the server's count drops from 4 to 3 and the
    // answers below go to the numbered calls alone.
    owner.reset();
    ASSERT_TRUE(waitUntil([&] { return streamEnded && server.heldCount() == 3; }));
    for (int n = 0; n < 3; ++n)
        server.answerHeld();
    EXPECT_TRUE(waitUntil([&] { return completed == 3; }));
}

TEST_F(NetworkFaultTest, RefusedConnectionIsTransient)
{
    backend.pointAt(FaultServer::refusedURL());
    EXPECT_EQ(apiErrorKind([&] { send<Record>(); }), APIError::Kind::networkError);
    // No connection was ever made, so the attempts are counted from their FAILED lines: the first
    // and one resend.
    EXPECT_EQ(output.linesStartingWith("[API] GET /api/private/mobile/record FAILED (").size(), 2);
}

} // namespace
