/*
 * Checks a client that turns a stream of JSON lines from a socket into typed messages, and writes
 * requests back as lines. The decoder is tested on its own first, then used as the yardstick for
 * what the stream must deliver. The stream tests share one pattern: the client connects to a fake
 * peer, the peer accepts, and bytes written there come back through one-message tasks run to their
 * end. Large writes run on a second thread, because they cannot finish until the client reads.
 */
#include "FakeBridgePeer.h"
#include "PosixErrors.h"
#include "support/RunTask.h"

#include <sandcell/KernelBridgeClient.h>

#include <QElapsedTimer>

#include <gtest/gtest.h>

using namespace sandcell;
using sandcell::test::errorOf;
using keldra::test::runTask;
using Client = KernelBridgeClient;
using sandcell::test::FakeBridgePeer;

namespace {

// Runs one read to its result. An empty result means the stream has ended, which comes after the
// single Closed message.
std::optional<Client::Message> next(Client& client)
{
    return runTask(client.nextMessage());
}

} // namespace

TEST(KernelBridgeClient, DecodesEachKnownLineWithItsDefaults)
{
    // Missing or mistyped fields fall back to defaults instead of rejecting the line: protocol "1"
    // as a string gives 0, and 2.9 is cut to 2. The exception is a jupyter line without msg, which
    // is dropped, although an explicit null msg is kept. Type names are case-sensitive and extra
    // keys are ignored.
    const struct {
        const char* line;
        std::optional<Client::Message> message;
    } cases[] = {
        {R"({"type":"hello","protocol":1})", Client::Hello{1, 0, QString()}},
        {R"({"type":"hello","protocol":"1"})", Client::Hello{0, 0, QString()}},
        {R"({"type":"hello","protocol":2.9,"kernelReadySeconds":1.5,"runtime":"r7"})", Client::Hello{2, 1.5, "r7"}},
        {R"({"type":"jupyter","msg":{}})", Client::Jupyter{QString(), JSONValue(JSONValue::Object())}},
        {R"({"type":"jupyter","channel":"iopub","msg":null})", Client::Jupyter{"iopub", JSONValue()}},
        {R"({"type":"jupyter","channel":"shell"})", std::nullopt},
        {R"({"type":"bridge_error"})", Client::BridgeError{QString()}},
        {R"({"type":"restarted","seconds":0.25})", Client::Restarted{0.25}},
        {R"({"type":"pong"})", Client::Pong{}},
        {R"({"type":"interrupt_sent"})", Client::InterruptSent{}},
        {R"({"type":"kernel_died","extra":1})", Client::KernelDied{}},
        {R"({"type":"Pong"})", std::nullopt},
        {R"({"kind":"pong"})", std::nullopt},
        {R"(["pong"])", std::nullopt},
        {"", std::nullopt},
        {"{not json", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Client::decodeLine(c.line), c.message) << c.line;
}

TEST(KernelBridgeClient, DeliversLinesInOrderHoweverTheyAreCut)
{
    test::FakeBridgePeer peer;
    Client client(peer.path());
    peer.accept();
    // The blank line and the array [1] yield no message, so two reads give pong and
    // interrupt_sent. The cut-off "rest" has to be held until the second write completes it to
    // "restarted".
    peer.write("{\"type\":\"pong\"}\n\n[1]\n{\"type\":\"interrupt_sent\"}\n{\"type\":\"rest");
    EXPECT_EQ(next(client), Client::Message(Client::Pong{}));
    EXPECT_EQ(next(client), Client::Message(Client::InterruptSent{}));
    peer.write("arted\",\"seconds\":2}\n{\"type\":\"kernel_died\"}");
    EXPECT_EQ(next(client), Client::Message(Client::Restarted{2}));
    peer.hangUp();
    // The last object had no line feed: it is lost, and the stream ends.
    EXPECT_EQ(next(client), Client::Message(Client::Closed{}));
    EXPECT_EQ(next(client), std::nullopt);
}

TEST(KernelBridgeClient, DeliversWhatEachLineDecodesToHoweverTheReadsFall)
{
    const auto stream = [](const QString& text) {
        const JSONValue content = JSONValue::Object{{"name", "stdout"}, {"text", text}};
        return FakeBridgePeer::jupyterLine("iopub", "E", "stream", content);
    };
    // Longer than two of the client's reads.
    const QByteArray wide = stream(QString(150000, u'x') + QStringLiteral("\u00fc"));
    const QByteArray kinds[] = {
        stream(QStringLiteral("ligne \u00e9 \u65e5\u672c \U0001F600\n")),
        "\n",
        "{not json\n",
        "   \n",
        "{\"type\":\"pong\"}\r\n",
        FakeBridgePeer::jupyterLine("shell", "E", "execute_reply", JSONValue::Object{{"status", "ok"}}),
        "[1]\n",
    };
    QByteArray all;
    std::vector<Client::Message> expected;
    for (int i = 0; i < 6000; ++i) {
        // Three of the seven kinds decode (stream, pong, execute_reply), so 6000 lines would give
        // 857 * 3 + 1 = 2572. The wide line replaces six of them, three of which (at 2999, 3999
        // and 4999) would not have decoded, which makes 2575.
        const QByteArray& line = i % 1000 == 999 ? wide : kinds[i % std::size(kinds)];
        all += line;
        // The line feed is cut off because the decoder takes a line without it. The pong line
        // keeps its carriage return, which JSON treats as white space.
        if (auto message = Client::decodeLine(line.chopped(1)))
            expected.push_back(std::move(*message));
    }
    ASSERT_EQ(expected.size(), 2575u);
    test::FakeBridgePeer peer;
    Client client(peer.path());
    peer.accept();
    // Writes of odd sizes, so that lines and reads end anywhere against each other.
    std::thread writer([&peer, &all] {
        // One round of these sizes covers 235189 bytes, a length unrelated to that of the lines,
        // so the cuts keep shifting. The last piece may ask for more than is left, and mid() then
        // returns just the rest.
        const qsizetype sizes[] = {1, 3, 17, 4096, 65535, 65537, 100000};
        for (qsizetype at = 0, i = 0; at < all.size(); ++i) {
            const qsizetype size = sizes[i % std::size(sizes)];
            peer.write(all.mid(at, size));
            at += size;
        }
        // Without the hang-up no Closed message would arrive and the reading loop below would wait
        // forever.
        peer.hangUp();
    });
    std::vector<Client::Message> received;
    for (auto message = next(client); message && *message != Client::Message(Client::Closed{}); message = next(client))
        received.push_back(std::move(*message));
    writer.join();
    EXPECT_EQ(received.size(), expected.size());
    // Compared as one bool, so a mismatch does not print thousands of messages; the size check
    // above gives the first hint.
    EXPECT_TRUE(received == expected);
    EXPECT_EQ(next(client), std::nullopt);
}

TEST(KernelBridgeClient, DropsALineOverTheLimitAndReadsOn)
{
    test::FakeBridgePeer peer;
    Client client(peer.path());
    peer.accept();
    std::thread flood([&peer] {
        const QByteArray chunk(1 << 20, 'x');
        peer.write("{\"type\":\"bridge_error\",\"message\":\"");
        // The loop also runs when sent equals the limit, so the text alone is longer than
        // maxLineBytes whatever the limit is. The pong after it shows that reading resumes at the
        // next line feed.
        for (qsizetype sent = 0; sent <= Client::maxLineBytes; sent += chunk.size())
            peer.write(chunk);
        peer.write("\"}\n{\"type\":\"pong\"}\n");
    });
    EXPECT_EQ(next(client), Client::Message(Client::Pong{}));
    flood.join();
}

TEST(KernelBridgeClient, AFloodWaitsInTheSocketWhileTheConsumerIsBehind)
{
    test::FakeBridgePeer peer;
    Client client(peer.path());
    peer.accept();
    constexpr int lines = 100000;
    std::atomic<bool> written = false;
    std::thread flood([&] {
        QByteArray all;
        for (int i = 0; i < lines; ++i)
            all += "{\"type\":\"pong\"}\n";
        peer.write(all);
        written = true;
    });
    // The condition never holds, so this is a plain wait of 300 ms. The flood is 100000 lines of
    // 16 bytes, 1.6 MB, and must still be stuck in its write afterwards.
    keldra::test::waitUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_FALSE(written);
    int read = 0;
    while (read < lines && next(client) == Client::Message(Client::Pong{}))
        ++read;
    EXPECT_EQ(read, lines);
    flood.join();
    EXPECT_TRUE(written);
}

TEST(KernelBridgeClient, SendsOneSortedLinePerMessage)
{
    test::FakeBridgePeer peer;
    Client client(peer.path());
    peer.accept();
    client.sendHello();
    EXPECT_EQ(peer.readLine(), R"({"type":"hello"})");
    // Keys come out sorted, the slash is not escaped, and 3.0 is written as 3.
    client.send(JSONValue::Object{{"b", 3.0}, {"a", "x/y"}, {"c", 2.5}});
    EXPECT_EQ(peer.readLine(), R"({"a":"x/y","b":3,"c":2.5})");
    // The given id is returned and sent as msg_id; silent = true also turns store_history off.
    EXPECT_EQ(client.sendExecute("print(1)", true, "M1"), QStringLiteral("M1"));
    EXPECT_EQ(peer.readLine(),
              R"j({"channel":"shell","msg":{"content":{"allow_stdin":false,"code":"print(1)","silent":true,)j"
              R"j("stop_on_error":true,"store_history":false,"user_expressions":{}},)j"
              R"j("header":{"msg_id":"M1","msg_type":"execute_request"}},"type":"jupyter"})j");
    EXPECT_THROW(client.send(JSONValue(std::nan(""))), JSONValue::EncodingError);

    // A second close does nothing. Sending afterwards fails with ENOTCONN, while the reader still
    // gets its Closed message.
    client.close();
    client.close();
    EXPECT_EQ(errorOf([&] { client.sendInterrupt(); }), ENOTCONN);
    EXPECT_EQ(next(client), Client::Message(Client::Closed{}));
}

TEST(KernelBridgeClient, ConnectRetriesUntilItsTimeOut)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("none.sock"));
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(errorOf([&] { runTask(Client::connect(path, 0.3)); }), ETIMEDOUT);
    EXPECT_GE(clock.elapsed(), 300);
    // With no time at all the error is still ETIMEDOUT, not the one for the missing socket file.
    EXPECT_EQ(errorOf([&] { runTask(Client::connect(path, 0)); }), ETIMEDOUT);

    test::FakeBridgePeer peer;
    // No accept is needed: a connection to a listening Unix socket is complete once it is queued.
    const auto client = runTask(Client::connect(peer.path(), 1));
    EXPECT_NE(client, nullptr);
}
