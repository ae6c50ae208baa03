#include "GuestBridge.h"
#include "support/RunTask.h"

#include <sandcell/KernelBridgeClient.h>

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

bool isExecuteReplyTo(const Client::Message& message, const QString& msgId)
{
    const auto* jupyter = std::get_if<Client::Jupyter>(&message);
    if (!jupyter || jupyter->channel != u"shell")
        return false;
    const JSONValue* parent = jupyter->msg["parent_header"];
    const JSONValue* id = parent ? (*parent)["msg_id"] : nullptr;
    return id && id->string() == msgId;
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
    bool printed = false;
    const auto reply = nextGuestMessage(*client, [&printed](const Client::Message& m) {
        const auto* jupyter = std::get_if<Client::Jupyter>(&m);
        const JSONValue* content = jupyter ? jupyter->msg["content"] : nullptr;
        const JSONValue* text = content ? (*content)["text"] : nullptr;
        printed = printed || (text && text->string() == u"42\n");
        return isExecuteReplyTo(m, "HOST-ID-1");
    });
    ASSERT_TRUE(reply && isExecuteReplyTo(*reply, "HOST-ID-1"));
    EXPECT_TRUE(printed);
}
