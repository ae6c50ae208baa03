#include "codebase/ProcessServiceChannel.h"
#include "codebase/ServiceConnection.h"
#include "codebase/WorkerRelay.h"
#include "core/JsonCoder.h"
#include "support/RunTask.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;
using CloseReason = ServiceConnection::CloseReason;
using CallError = ServiceConnection::CallError;

class BackendUnreachable final : public Error {
public:
    QString userMessage() const override { return QStringLiteral("unreachable"); }
};

// Stands in for the worker relay: registers, refuses stops, cannot reach the backend for claims,
// and answers heartbeats with more than a frame holds.
class TestRelay final : public WorkerRelay {
public:
    QCoro::Task<ServiceControlJSON> relay(RelayOperation operation) override
    {
        // The refusal's own text reaches the service under the code relay_forbidden, as the reply
        // to s3 in the relay test shows.
        if (std::holds_alternative<RelayOperationStop>(operation.value))
            throw Refusal(QStringLiteral("That worker was not registered by this service."));
        if (std::holds_alternative<RelayOperationClaim>(operation.value))
            throw BackendUnreachable();
        // 600000 characters exceed the 512 KiB (524288 bytes) of a frame, so the operation
        // succeeds but its answer cannot be sent.
        if (std::holds_alternative<RelayOperationHeartbeat>(operation.value))
            co_return ServiceControlJSON(ServiceControlJSON::Value(QString(600000, QLatin1Char('h'))));
        co_return ServiceControlJSON(ServiceControlJSON::Object{{QStringLiteral("workerId"), ServiceControlJSON::Value(QStringLiteral("w-1"))}});
    }
    void adoptRecovered(std::vector<QString> investigationIDs) override { adopted = std::move(investigationIDs); }
    RelayOutcome outcome(std::exception_ptr) const override
    {
        // The exception is not looked at: the result is this retryable network error whatever was
        // thrown, so a relay_forbidden reply cannot have come from here.
        return {RelayOutcomeError{{QStringLiteral("network"), QStringLiteral("The backend could not be reached."), true}}};
    }

    std::vector<QString> adopted;
};

const char* reading = R"({"identity":"i","branch":null,"commit":"c","treeFingerprint":"t"})";

class ServiceConnectionTest : public ::testing::Test {
protected:
    // Starts the stand-in tool from a folder of its own, with the scenario beside it.
    void launch(const QByteArray& scenario = "{}", ServiceConnection::Duration handshake = 10s)
    {
        const QString tool = folder.filePath(QStringLiteral("keldra"));
        // QFile::copy does not overwrite, so a second launch within one test needs a new folder
        // first.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), tool));
        QFile file(folder.filePath(QStringLiteral("keldra-scenario.json")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(scenario);
        // Closing flushes the buffered write, so the scenario is whole on disk before the channel
        // exists.
        file.close();
        channel = std::make_shared<ProcessServiceChannel>(tool, QStringList{"service", "run", "--stdio"},
                                                          std::map<QString, QString>{});
        const ServiceConnection::Configuration configuration{QStringLiteral("instance-1"), 4, QStringLiteral("1.2.3"),
                                                             folder.path(), 50ms, handshake, 10s};
        connection = std::make_unique<ServiceConnection>(channel, configuration, relay);
        QObject::connect(connection.get(), &ServiceConnection::eventArrived, [this](const ServiceConnection::Event& e) {
            events.push_back(e);
        });
    }

    // Only the newest event is looked at. A close counts as long as nothing follows it; an event
    // recorded after it would make this return nullopt again.
    std::optional<CloseReason> closedWith() const
    {
        if (events.empty())
            return std::nullopt;
        const auto* reason = std::get_if<CloseReason>(&events.back());
        return reason ? std::optional(*reason) : std::nullopt;
    }

    bool waitForClose() { return waitUntil([&] { return closedWith().has_value(); }); }

    std::vector<QString> diagnosticChunks() const
    {
        std::vector<QString> chunks;
        for (const auto& e : events)
            if (const auto* message = std::get_if<ServiceMessage>(&e))
                if (const auto* diagnostic = std::get_if<ServiceMessageDiagnostic>(&message->value))
                    chunks.push_back(diagnostic->line);
        return chunks;
    }

    // Cuts by line feed within each chunk, not across chunks: "a\nb" gives two entries, a line
    // spread over two chunks also gives two, and a chunk ending in a line feed adds an empty
    // entry.
    std::vector<QString> diagnostics() const
    {
        std::vector<QString> lines;
        for (const QString& chunk : diagnosticChunks())
            for (const QString& line : chunk.split(QLatin1Char('\n')))
                lines.push_back(line);
        return lines;
    }

    // The relay reply the tool reported for a relay frame, as it received it.
    std::optional<nlohmann::json> relayReplyFor(const QString& relayId) const
    {
        for (const QString& line : diagnostics()) {
            if (line.startsWith(QLatin1String("relayReply "))) {
                // Takes everything from the third space-separated field to the end, so spaces
                // inside the JSON survive: "relayReply x {"a": 1}" yields {"a": 1}.
                auto reply = nlohmann::json::parse(line.section(QLatin1Char(' '), 2).toStdString());
                if (reply["relayId"] == relayId.toStdString())
                    return reply;
            }
        }
        return std::nullopt;
    }

    // Unwraps two variants, the event and then the message inside it, and copies the matches in
    // order of arrival.
    template <class T>
    std::vector<T> messages() const
    {
        std::vector<T> found;
        for (const auto& e : events)
            if (const auto* message = std::get_if<ServiceMessage>(&e))
                if (const auto* typed = std::get_if<T>(&message->value))
                    found.push_back(*typed);
        return found;
    }

    QTemporaryDir folder;
    std::shared_ptr<TestRelay> relay = std::make_shared<TestRelay>();
    std::shared_ptr<ProcessServiceChannel> channel;
    std::unique_ptr<ServiceConnection> connection;
    std::vector<ServiceConnection::Event> events;
};

TEST_F(ServiceConnectionTest, AConversationFromHandshakeToAnOrderlyStop)
{
    // The 2 set here is the count expected back in the stop outcome below.
    launch(R"({"canceledAttempts":2,"fakeCheckouts":true})");
    const ServiceMessageHello hello = runTask(connection->start());
    EXPECT_EQ(hello.serviceVersion, QStringLiteral("0.0-standin"));
    const ServiceMessage inspected =
        runTask(connection->request(ServiceCommand{ServiceCommandInspectCheckout{QStringLiteral("/work/a")}}));
    ASSERT_TRUE(std::holds_alternative<ServiceMessageInspected>(inspected.value));
    EXPECT_EQ(std::get<ServiceMessageInspected>(inspected.value).inspection.root, QStringLiteral("/work/a"));
    const ServiceMessage codex = runTask(connection->request(ServiceCommand{ServiceCommandCheckCodex{std::nullopt}}));
    EXPECT_EQ(std::get<ServiceMessageCodexChecked>(codex.value).problem, QStringLiteral("Codex is not installed."));

    EXPECT_TRUE(waitUntil([&] { return diagnostics().size() >= 2; })) << "heartbeats go out on their own";
    EXPECT_TRUE(diagnostics()[0].startsWith(QLatin1String("heartbeat c")));

    const auto outcome = runTask(connection->stop(ServiceCommandStopReason::user, 5s));
    EXPECT_EQ(outcome, (ServiceConnection::StopOutcome{ServiceConnection::StopOutcome::Kind::stopped, 2}));
    EXPECT_EQ(runTask(channel->waitUntilExit()), 0) << "the tool ended at the end of its input";
    ASSERT_TRUE(waitForClose());
    EXPECT_NE(closedWith()->kind, CloseReason::Kind::protocolFailure) << "the end of the output may come first";
    const std::size_t count = events.size();
    connection->close(CloseReason::closed());
    EXPECT_THROW(runTask(connection->request(ServiceCommand{ServiceCommandStatus{}})), CallError);
    // Lets a queued event be delivered before the count is compared; without this turn of the
    // loop, a second close event posted for later would go unnoticed.
    QCoreApplication::processEvents();
    EXPECT_EQ(events.size(), count) << "nothing after the close";
    // Unlike a request, which throws once the connection is closed, a stop returns an outcome that
    // says so.
    EXPECT_EQ(runTask(connection->stop(ServiceCommandStopReason::quit, 1s)).kind,
              ServiceConnection::StopOutcome::Kind::alreadyClosed);
}

TEST_F(ServiceConnectionTest, RepliesFindTheirRequestsWhateverTheirOrder)
{
    launch(R"({"holdReplies":2,"foreignFrames":true,"fakeCheckouts":true})");
    runTask(connection->start());
    // A QCoro task runs as soon as it is called, up to its first suspension, so both requests are
    // under way before either is awaited. The second is awaited first, and the paths tell a
    // swapped reply from the right one.
    auto first = connection->request(ServiceCommand{ServiceCommandInspectCheckout{QStringLiteral("/first")}});
    auto second = connection->request(ServiceCommand{ServiceCommandInspectCheckout{QStringLiteral("/second")}});
    EXPECT_EQ(std::get<ServiceMessageInspected>(runTask(std::move(second)).value).inspection.root, QStringLiteral("/second"));
    EXPECT_EQ(std::get<ServiceMessageInspected>(runTask(std::move(first)).value).inspection.root, QStringLiteral("/first"));
    EXPECT_FALSE(closedWith()) << "frames of another generation are ignored";
}

TEST_F(ServiceConnectionTest, ARequestThatTimesOutOrIsTooLargeLeavesTheConnectionOpen)
{
    launch(R"({"silentTo":["status"]})");
    runTask(connection->start());
    try {
        runTask(connection->request(ServiceCommand{ServiceCommandStatus{}}, 100ms));
        ADD_FAILURE() << "answered";
    } catch (const CallError& error) {
        EXPECT_EQ(error.kind(), CallError::Kind::timeout);
    }
    try {
        // Over the 524288 bytes of a frame, so the request fails by its size and not by a timeout
        // or a close.
        runTask(connection->request(ServiceCommand{ServiceCommandInspectCheckout{QString(600000, QLatin1Char('p'))}}));
        ADD_FAILURE() << "a frame over the limit was sent";
    } catch (const CallError& error) {
        EXPECT_EQ(error.kind(), CallError::Kind::oversize);
    }
    // An answered request after both failures shows that the connection still works, not merely
    // that it has no close reason.
    EXPECT_NO_THROW(runTask(connection->request(ServiceCommand{ServiceCommandCheckCodex{QStringLiteral("/bin/codex")}})));
    EXPECT_FALSE(connection->closedReason());
}

// The connection's one timer is armed for the earliest deadline: a shorter request asked later
// moves it earlier, and a timer armed for a request already answered re-arms for those still waiting.
TEST_F(ServiceConnectionTest, EachRequestTimesOutAtItsOwnDeadline)
{
    launch(R"({"silentTo":["status"]})");
    runTask(connection->start());
    const auto timedOut = [](QCoro::Task<ServiceMessage> request) {
        try {
            runTask(std::move(request));
        } catch (const CallError& error) {
            // A CallError of another kind gives false, as does an answer; other exceptions leave
            // the lambda and fail the test.
            return error.kind() == CallError::Kind::timeout;
        }
        return false;
    };

    // The timer first stands at 800 ms and must move to 50 ms for the next request, then go back
    // to what is left of the 800 for this one.
    auto longer = connection->request(ServiceCommand{ServiceCommandStatus{}}, 800ms);
    EXPECT_TRUE(timedOut(connection->request(ServiceCommand{ServiceCommandStatus{}}, 50ms)));
    EXPECT_FALSE(longer.isReady()) << "the longer request ended with the shorter one";
    EXPECT_TRUE(timedOut(std::move(longer)));

    // The reply should come well before 100 ms, leaving the timer set for a request that no longer
    // waits; the silent one must still end at its own 300 ms.
    auto answered = connection->request(ServiceCommand{ServiceCommandCheckCodex{QStringLiteral("/bin/codex")}}, 100ms);
    auto silent = connection->request(ServiceCommand{ServiceCommandStatus{}}, 300ms);
    EXPECT_NO_THROW(runTask(std::move(answered)));
    EXPECT_TRUE(timedOut(std::move(silent)));
    EXPECT_FALSE(connection->closedReason());
}

TEST_F(ServiceConnectionTest, RelaysAreCarriedAndEachAnsweredWithItsOutcome)
{
    const std::string body = std::string(R"({"device":{"id":"d","label":"l"},"label":"w","capacity":1,"repository":)") + reading
        + R"(,"codex":{"version":null,"ready":true}})";
    // The order of this list fixes the relay ids checked below: register is s2, stop s3, claim s4
    // and heartbeat s5.
    const std::string relays = R"([{"op":"register","requestId":"r1","body":)" + body + R"(},{"op":"stop","workerId":"w"},)"
        + R"({"op":"claim","workerId":"w","requestId":"r2","body":{"repository":)" + reading + R"(}},)"
        + R"({"op":"heartbeat","workerId":"w","body":{"repository":)" + reading + R"(,"attemptIds":[]}}])";
    launch(QByteArray::fromStdString(R"({"relayWithReplyTo":true,"relays":)" + relays + "}"));
    runTask(connection->start());
    // s5 is the last of the four, so this one wait stands for the replies before it as well.
    ASSERT_TRUE(waitUntil([&] { return relayReplyFor(QStringLiteral("s5")).has_value(); }));
    EXPECT_EQ((*relayReplyFor(QStringLiteral("s2")))["outcome"], nlohmann::json::parse(R"({"type":"ok","data":{"workerId":"w-1"}})"));
    EXPECT_EQ((*relayReplyFor(QStringLiteral("s3")))["outcome"],
              nlohmann::json::parse(R"({"type":"error","error":{"code":"relay_forbidden",
                  "message":"That worker was not registered by this service.","retryable":false}})"));
    EXPECT_EQ((*relayReplyFor(QStringLiteral("s4")))["outcome"]["error"]["code"], "network");
    // The relay itself succeeded; its answer is replaced by a small error, so the service still
    // gets a reply to s5 instead of waiting for one that cannot be sent.
    EXPECT_EQ((*relayReplyFor(QStringLiteral("s5")))["outcome"],
              nlohmann::json::parse(R"({"type":"error","error":{"code":"protocol_error",
                  "message":"Keldra's answer was too large to relay.","retryable":false}})"));
    EXPECT_FALSE(closedWith());
}

TEST_F(ServiceConnectionTest, UnsolicitedMessagesAndStandardErrorBecomeEvents)
{
    // One write the pipe passes whole (at most 4096 bytes) and longer than a diagnostic may be. On a busy
    // machine one read may also hold the chunks written before it, so only the cut is certain.
    launch(R"({"stderrFlood":3,"stderrChunks":[")" + QByteArray(3000, 'd') + R"(", "  \n \n  "],"events":[{"type":"status","state":"ready","sessions":[]},
        {"type":"error","error":{"code":"busy","message":"Busy.","retryable":true}},
        {"type":"recovered","entries":[{"investigationId":"inv-12345678","attemptId":"a","outcomeKnown":false}]}]})");
    runTask(connection->start());
    // The recovered message is the last of the scenario's three events, so the status and the
    // error are expected to be there once it is.
    ASSERT_TRUE(waitUntil([&] { return !messages<ServiceMessageRecovered>().empty(); }));
    EXPECT_EQ(messages<ServiceMessageStatus>().size(), 1u);
    EXPECT_EQ(messages<ServiceMessageError>().at(0).error.code, ServiceErrorCode::busy);
    EXPECT_TRUE(waitUntil([&] { return relay->adopted == std::vector<QString>{QStringLiteral("inv-12345678")}; }));
    // Checks the length and the last character only. If 30 bytes of earlier output share the read,
    // the cut leaves those and 1970 d's, which is still 2000 ending in d.
    const auto cutChunk = [](const QString& line) { return line.size() == 2000 && line.endsWith(QLatin1Char('d')); };
    // Standard error is read on its own: on a busy machine its chunks may come after the messages.
    EXPECT_TRUE(waitUntil([&] { return std::ranges::any_of(diagnosticChunks(), cutChunk); }))
        << "a long chunk is cut to its first 2000 bytes";
    const auto lines = diagnostics();
    EXPECT_NE(std::find(lines.begin(), lines.end(), QStringLiteral("flood 2")), lines.end());
    for (const QString& chunk : diagnosticChunks()) {
        EXPECT_FALSE(chunk.isEmpty()) << "a chunk of white space says nothing";
        EXPECT_LE(chunk.size(), 2000);
    }
}

TEST_F(ServiceConnectionTest, ProtocolFaultsCloseTheConnectionWithTheirReason)
{
    struct Case {
        const char* scenario;
        CloseReason reason;
        // Empty when the handshake succeeds and the fault comes after it.
        std::optional<CallError::Kind> startFails;
    };
    const auto failure = [](const char* text) { return CloseReason::protocolFailure(QString::fromUtf8(text)); };
    // The first four cases spoil the handshake, so start() throws; the other five let it finish
    // and fail later. The kind thrown and the close reason are separate: an error reply gives
    // remote and a foreign frame gives timeout, yet both close with the same text.
    const Case cases[] = {
        {R"({"hello":"version2"})", failure("The service answered the handshake with an unsupported protocol."), CallError::Kind::closed},
        {R"({"hello":"notHello"})", failure("The service answered the handshake with an unsupported protocol."), CallError::Kind::closed},
        {R"({"hello":"error"})", failure("The service did not complete the handshake."), CallError::Kind::remote},
        {R"({"hello":"foreign"})", failure("The service did not complete the handshake."), CallError::Kind::timeout},
        {R"({"afterHello":["garbage"]})", failure("The service sent something that is not a frame."), std::nullopt},
        {R"({"afterHello":["{\"v\":2}"]})", failure("The service speaks protocol 2, not service-control/1."), std::nullopt},
        {R"({"events":[{"type":"mystery"}]})", failure("The service sent a frame this app does not understand."), std::nullopt},
        {R"({"oversizeLine":600000})", failure("The service sent a frame over the 512 KiB limit."), std::nullopt},
        {R"({"exitAfterHello":3})", CloseReason::pipeClosed(), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        // Each case needs an empty folder, since launch() cannot copy the tool over the one
        // already there.
        folder.remove();
        folder = QTemporaryDir();
        // Otherwise the close of the case before would satisfy waitForClose() at once.
        events.clear();
        // The short handshake limit keeps the foreign case, which can end only by timeout, from
        // taking the default 10 s.
        launch(c.scenario, 500ms);
        try {
            runTask(connection->start());
            EXPECT_FALSE(c.startFails);
        } catch (const CallError& error) {
            EXPECT_EQ(std::optional(error.kind()), c.startFails);
        }
        ASSERT_TRUE(waitForClose());
        EXPECT_EQ(closedWith(), c.reason);
        // The shutdown is a task of the connection, so it has to finish before the connection is
        // destroyed.
        runTask(connection->shutdownProcess());
        connection.reset();
    }
}

// Frames that no longer fit in the pipe wait on the writer's thread, never the caller's; once the
// service is gone every waiting request fails.
TEST_F(ServiceConnectionTest, AServiceThatStopsReadingNeverBlocksItsCaller)
{
    launch(R"({"stopReading":true})");
    runTask(connection->start());
    std::vector<QCoro::Task<ServiceMessage>> waiting;
    // Each frame stays under the 524288-byte limit, so none is refused as oversize, yet the four
    // together hold 1.6 million characters, far more than a pipe buffers. If request() wrote on
    // the calling thread, this loop would hang.
    for (int i = 0; i < 4; ++i)
        waiting.push_back(connection->request(ServiceCommand{ServiceCommandInspectCheckout{QString(400000, QLatin1Char('p'))}}));
    channel->kill();
    ASSERT_TRUE(waitForClose());
    EXPECT_NE(closedWith()->kind, CloseReason::Kind::closed);
    for (auto& request : waiting) {
        try {
            runTask(std::move(request));
            ADD_FAILURE() << "answered";
        } catch (const CallError& error) {
            EXPECT_EQ(error.kind(), CallError::Kind::closed);
        }
    }
}

// A tool deaf to its stop, its input's end and SIGTERM: the stop times out and leaves it open,
// and the shutdown ends it by force.
TEST_F(ServiceConnectionTest, AServiceDeafToItsStopIsEndedByForce)
{
    launch(R"({"deafToStop":true})");
    runTask(connection->start());
    EXPECT_EQ(runTask(connection->stop(ServiceCommandStopReason::quit, 200ms)).kind, ServiceConnection::StopOutcome::Kind::timedOut);
    EXPECT_FALSE(connection->closedReason());
    runTask(connection->shutdownProcess(), 30s);
    // An end by signal is reported as the signal's number, where the orderly stop in the first
    // test gives 0.
    EXPECT_EQ(runTask(channel->waitUntilExit()), SIGKILL);
}

} // namespace
} // namespace keldra
