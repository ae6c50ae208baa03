// The e-mail intent a Thread presents for a suggestion whose e-mail is unwritten, over the
// stand-in's seeded actions.

#include "actions/ActionOperationalizing.h"
#include "actions/ActionSurfaceViewModel.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/ThreadEmailIntent.h"

#include <gtest/gtest.h>

namespace keldra::test {
namespace {

// Defaulted equality lets a test compare the whole list of opened tabs, so count, order and
// content are checked at once.
struct OpenedTab {
    MacSection section;
    QString itemId;
    QString title;

    bool operator==(const OpenedTab&) const = default;
};

class ThreadEmailIntentTest : public ::testing::Test {
protected:
    ThreadEmailIntentTest() { backend.server().seedDemoShapes("demo-user"); }

    // As the Thread makes it: for the task alone, with a draft waiter as the screens give one.
    std::shared_ptr<ActionSurfaceViewModel> model(const char* taskId, const char* title)
    {
        return std::make_shared<ActionSurfaceViewModel>(
            QString::fromLatin1(taskId), std::nullopt, QString::fromLatin1(title),
            std::make_shared<APIActionOperationalizing>(backend.sharedClient()), nullptr, nullptr,
            [](QString) -> QCoro::Task<QString> { co_return QString(); });
    }

    TestBackend backend;
    std::vector<OpenedTab> opened;
    // The callback appends to opened through the captured fixture, so opened is declared first: it
    // is built before the intent and outlives it.
    ThreadEmailIntent intent{[this](MacSection section, const QString& itemId, const QString& title) {
        opened.push_back({section, itemId, title});
    }};
};

// Follows one intent from presentation to the written draft. The intent must exist before the
// surface is ready, survive loading, and go once writeEmailDraft has produced an asset id.
TEST_F(ThreadEmailIntentTest, AnEmailIntentStaysUntilItsDraftIsWrittenAndThenOpensTheDraft)
{
    auto reply = model("task-demo-reply", "Reply to Sam about the contract");
    intent.present(reply);
    ASSERT_TRUE(intent.intent());
    ASSERT_TRUE(waitUntil([&] { return reply->status() == ActionSurfaceViewModel::Status::ready; }));
    EXPECT_TRUE(reply->isEmailDraftSurface());
    EXPECT_TRUE(intent.intent()) << "an e-mail to write keeps the panel";

    // The same action presented again is the same intent: the panel keeps its model.
    intent.present(model("task-demo-reply", "Reply to Sam about the contract"));
    // The second model is a separate object for the same task id, so comparing pointers proves the
    // first one was kept. Replacing it would lose whatever the user had typed into it.
    EXPECT_EQ(intent.intent()->model, reply);

    reply->setEmailIntent(QStringLiteral("Mention the Thursday slot"));
    // runTask drives the coroutine to its end, so the asset id can be checked straight after. The
    // ASSERT guards the dereference of that id below.
    runTask(reply->writeEmailDraft());
    ASSERT_TRUE(reply->openedDraftAssetId());
    EXPECT_FALSE(intent.intent());
    EXPECT_EQ(opened, (std::vector<OpenedTab>{{MacSection::write, *reply->openedDraftAssetId(),
                                               QStringLiteral("Reply to Sam about the contract")}}));
    // The note in the body is the text given to setEmailIntent, which shows that it reaches the
    // server with the request.
    EXPECT_EQ(backend.server().requests("POST", "/api/private/mobile/tasks/task-demo-reply/operationalization/email-draft")
                  .front().body,
              R"({"note":"Mention the Thursday slot","regenerate":true})");
}

TEST_F(ThreadEmailIntentTest, ASurfaceThatWritesNoEmailOpensTheTaskInstead)
{
    intent.present(model("task-demo-invite", "Invite the team"));
    // What kind of surface the task has is known only after loading, so the test waits for the tab
    // to open and then checks that the intent is gone.
    ASSERT_TRUE(waitUntil([&] { return !opened.empty(); }));
    EXPECT_FALSE(intent.intent());
    EXPECT_EQ(opened, (std::vector<OpenedTab>{{MacSection::tasks, QStringLiteral("task-demo-invite"),
                                               QStringLiteral("Invite the team")}}));
}

} // namespace
} // namespace keldra::test
