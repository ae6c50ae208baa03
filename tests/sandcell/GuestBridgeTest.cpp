#include "GuestBridge.h"
#include "support/RunTask.h"

#include <sandcell/KernelBridgeClient.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace sandcell;
using keldra::test::runTask;
using Client = KernelBridgeClient;

namespace {

// The messages until one that matches, or none when the stream ends first.
template <class Matches>
std::optional<Client::Message> nextGuestMessage(Client& client, Matches matches)
{
    for (;;) {
        std::optional<Client::Message> message = runTask(client.nextMessage(), std::chrono::seconds(30));
        if (!message || std::holds_alternative<Client::Closed>(*message) || matches(*message))
            return message;
    }
}

// The message when it is a Jupyter message on the channel answering msgId, else null.
const Client::Jupyter* guestAnswer(const Client::Message& message, QStringView channel, const QString& msgId)
{
    const auto* jupyter = std::get_if<Client::Jupyter>(&message);
    if (!jupyter || jupyter->channel != channel)
        return nullptr;
    const JSONValue* parent = jupyter->msg["parent_header"];
    const JSONValue* id = parent ? (*parent)["msg_id"] : nullptr;
    return id && id->string() == msgId ? jupyter : nullptr;
}

bool isExecuteReplyTo(const Client::Message& message, const QString& msgId)
{
    return guestAnswer(message, u"shell", msgId) != nullptr;
}

bool isIdleAfter(const Client::Message& message, const QString& msgId)
{
    const Client::Jupyter* jupyter = guestAnswer(message, u"iopub", msgId);
    const JSONValue* content = jupyter ? jupyter->msg["content"] : nullptr;
    const JSONValue* state = content ? (*content)["execution_state"] : nullptr;
    return state && state->string() == u"idle";
}

// The text the execution printed, once both its reply and its idle status have come: the two
// arrive on different channels, so the reply may come before the printed text.
QString printedByGuest(Client& client, const QString& msgId)
{
    QString printed;
    bool replied = false;
    bool idle = false;
    nextGuestMessage(client, [&](const Client::Message& m) {
        const auto* jupyter = std::get_if<Client::Jupyter>(&m);
        const JSONValue* content = jupyter ? jupyter->msg["content"] : nullptr;
        const JSONValue* text = content ? (*content)["text"] : nullptr;
        if (text && jupyter->channel == u"iopub")
            printed += text->string().value_or(QString());
        replied = replied || isExecuteReplyTo(m, msgId);
        idle = idle || isIdleAfter(m, msgId);
        return replied && idle;
    });
    return printed;
}

} // namespace

TEST(GuestBridge, AnswersHelloAndRunsCodeUnderTheHostsIdentifier)
{
    test::GuestBridge bridge;
    const auto client = runTask(Client::connect(bridge.socketPath(), test::guestStartSeconds),
                                std::chrono::seconds(90));
    client->sendHello();
    const auto hello = nextGuestMessage(*client, [](const Client::Message& m) { return std::holds_alternative<Client::Hello>(m); });
    ASSERT_TRUE(hello && std::holds_alternative<Client::Hello>(*hello));
    EXPECT_EQ(std::get<Client::Hello>(*hello).protocolVersion, 1);
    EXPECT_EQ(std::get<Client::Hello>(*hello).runtime, QStringLiteral("test-runtime"));

    client->sendExecute("print(6 * 7)", true, "HOST-ID-1");
    EXPECT_EQ(printedByGuest(*client, "HOST-ID-1"), QStringLiteral("42\n"));
}

TEST(GuestBridge, RunsTheKernelInTheNotebooksEnvironment)
{
    QTemporaryDir folder;
    const QString environment = folder.filePath(QStringLiteral("env"));
    QProcess venv;
    venv.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral("-m"), QStringLiteral("venv"), QStringLiteral("--system-site-packages"),
                QStringLiteral("--without-pip"), environment});
    ASSERT_TRUE(venv.waitForFinished(60000) && venv.exitCode() == 0);

    test::GuestBridge bridge(environment + QStringLiteral("/bin/python"));
    const auto client = runTask(Client::connect(bridge.socketPath(), test::guestStartSeconds),
                                std::chrono::seconds(90));
    client->sendExecute("import sys; print(sys.prefix)", false, "HOST-ID-2");
    EXPECT_EQ(printedByGuest(*client, "HOST-ID-2"), environment + u'\n');
}

// While its kernel starts, a host gives up on connections whose hello went unanswered and makes
// new ones; they all wait in the listener. The newest must be served, and stay open, however the
// bridge's readers of the older ones are scheduled.
TEST(GuestBridge, ServesTheNewestOfTheConnectionsQueuedWhileItsKernelStarts)
{
    test::GuestBridge bridge(QStringLiteral("/usr/bin/python3"), test::GuestBridge::Listener::handedIn);
    for (int abandoned = 0; abandoned < 12; ++abandoned) {
        Client earlier(bridge.socketPath());
        earlier.sendHello();
    }
    Client client(bridge.socketPath());
    client.sendHello();
    const auto hello = nextGuestMessage(client, [](const Client::Message& m) { return std::holds_alternative<Client::Hello>(m); });
    ASSERT_TRUE(hello && std::holds_alternative<Client::Hello>(*hello));

    client.sendExecute("print(6 * 7)", true, "HOST-ID-3");
    EXPECT_EQ(printedByGuest(client, "HOST-ID-3"), QStringLiteral("42\n"));
}

// Well inside the bridge's own minute of waiting for its kernel, which the host would wait out too
// before it could say that Python did not start.
TEST(GuestBridge, EndsWhenItsKernelEndsBeforeAnswering)
{
    QTemporaryDir modules;
    QFile launcher(modules.filePath(QStringLiteral("ipykernel_launcher.py")));
    ASSERT_TRUE(launcher.open(QIODevice::WriteOnly));
    launcher.write("raise SystemExit(3)\n");
    launcher.close();

    test::GuestBridge bridge(QStringLiteral("/usr/bin/python3"), test::GuestBridge::Listener::own, modules.path());
    EXPECT_TRUE(bridge.failsWithin(std::chrono::seconds(30)));
}
