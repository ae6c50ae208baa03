#include "api/catalog/ChatEndpoints.h"
#include "codebase/CodebaseFixtures.h"
#include "codebase/GroundedDesignHosting.h"

#include <QUuid>

namespace keldra {
namespace {

// A new chat asks its codebase against the stand-in: the real service tool, the real session and
// chat routes. The chat is not on the backend until its first message, which carries the report.
class GroundedAskTest : public CodebaseDesignControllerTest {
protected:
    void SetUp() override
    {
        CodebaseDesignControllerTest::SetUp();
        made = std::make_unique<CodebaseDesignController>(
            *service, support.path(),
            std::make_unique<CodexLocator>(defaults, std::vector<QString>{}, &CodexLocator::isExecutableFile), nullptr,
            nullptr, nullptr, makeAskSessionAPI(backend.sharedClient()));
        controller = made.get();
        controller->setScope(storeAlice);
        // The fake tool has to be in place before choose, which has the service check that very
        // path. The copy fails if the file already exists, so the assertion also catches a
        // leftover.
        ASSERT_TRUE(QFile::copy(QStringLiteral(KELDRA_FAKE_CODEX), codex));
        runTask(controller->locator().choose(codex, *service));
        runTask(controller->connectFolder(checkout.path(), QStringLiteral("task-1/act-1")));
        // Authorizing comes after connecting, because it needs the id that the connection was
        // given.
        controller->authorize(controller->connection(QStringLiteral("task-1/act-1"))->id);
    }

    QString codex = QDir(bundle.path()).filePath(QStringLiteral("codex"));
    test::GitCheckout checkout;
};

TEST_F(GroundedAskTest, ANewChatWaitsThenAttachesWithItsFirstMessage)
{
    // The generated text is lower case, so turning it to upper case shows that the routes and the
    // attached conversation keep the id exactly as the caller wrote it.
    const QString chat = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    ChatAskSessions& asks = controller->asks();
    runTask(asks.refresh(chat));
    ASSERT_TRUE(asks.waiting()) << asks.lastProblem().value_or(QString()).toStdString();
    EXPECT_FALSE(asks.lastReason());
    EXPECT_EQ(backend.server().requests("POST", "/api/private/mobile/chat/" + chat.toStdString() + "/ask-session").size(), 1u);
    // The codebase's name is already known while the session is waiting; readiness is checked only
    // after the attach.
    EXPECT_EQ(controller->localCodingStatus(chat)->codebase, controller->store().connections().at(0).displayName);

    ChatStartRequest message;
    message.message = QStringLiteral("Where is the checkout total computed?");
    message.conversationId = chat;
    // Taken while the session is waiting. The backend answers it in the start response, and
    // completeAsk below needs that answer together with the conversation id.
    message.askSession = controller->askContext(chat);
    ASSERT_TRUE(message.askSession);
    const ChatStartResponse started = runTask(ChatEndpoints(backend.client()).startChat(message));
    ASSERT_TRUE(started.askSession);
    runTask(controller->completeAsk(*started.askSession, started.conversationId));
    ASSERT_TRUE(asks.attached()) << asks.lastProblem().value_or(QString()).toStdString();
    EXPECT_EQ(asks.attached()->conversationID, chat);
    EXPECT_EQ(service->designs().at(asks.attached()->designID).state, CodebaseDesignSession::State::attached);
    EXPECT_TRUE(controller->localCodingStatus(chat)->ready);

    // Copied before closing, since the attached session it is read from is gone afterwards.
    const QUuid design = asks.attached()->designID;
    runTask(asks.close(chat));
    EXPECT_FALSE(asks.attached());
    EXPECT_FALSE(service->designs().contains(design)) << "closing the chat releases its design";
    EXPECT_EQ(backend.server().requests("DELETE", "/api/private/mobile/chat/" + chat.toStdString() + "/ask-session").size(), 1u);
}

} // namespace
} // namespace keldra
