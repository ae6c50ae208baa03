#include "support/StepHostStub.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

// A host that takes no part in chats writes none of their operations.
class HostWithoutChats final : public test::StepHostStub {};

TEST(CodebaseDesignCapabilityTest, AHostWithoutChatsOffersNothingAndReturnsAtOnce)
{
    HostWithoutChats host;
    const QString chat = QStringLiteral("conv-1");
    EXPECT_TRUE(host.codebaseChoices().empty());
    EXPECT_FALSE(host.localCodingStatus(chat).has_value());
    EXPECT_FALSE(host.askContext(chat).has_value());
    EXPECT_TRUE(host.codexLines({chat}, Timestamp{}).empty());
    host.refreshCodingAgent(QStringLiteral("doc-1"), std::nullopt);
    host.closeCodingAgent(QStringLiteral("doc-1"));
    host.refreshAsk(chat);
    host.leaveAsk(chat);

    // The asynchronous ones are done before anything runs the event loop.
    auto complete = host.completeAsk(CodingAgentSessionReply{QStringLiteral("ready"), {}, {}, {}}, chat);
    auto choose = host.chooseCodebase(QUuid::createUuid(), chat);
    auto retry = host.retryAsk(std::nullopt);
    EXPECT_TRUE(complete.isReady());
    EXPECT_TRUE(choose.isReady());
    EXPECT_TRUE(retry.isReady());
    EXPECT_FALSE(host.localCodingStatus(chat).has_value());
}

} // namespace
} // namespace keldra
