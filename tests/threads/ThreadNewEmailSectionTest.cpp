/*
 * Tests the new-mail section of a Thread against a test backend: listing, marking seen, removing,
 * undoing and failing. Clicks on the section's rows go through the controller, which sends the
 * requests, while the model's list decides which rows exist. The controller also holds the latest
 * removed message and a countdown that ends the undo offer. Time moves only when a test advances
 * it, but requests finish asynchronously, so tests wait for those before they check. The last test
 * runs without a client, on a fixed Thread.
 */
#include "FixedThreadFetcher.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/NewEmailSectionController.h"
#include "threads/ThreadDetailViewModel.h"
#include "threads/views/ThreadNewEmailSection.h"
#include "threads/views/ThreadUnreadMailRow.h"
#include "ui/CollapsibleSectionHeader.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;

namespace {

const QString threadId = QStringLiteral("thr-seed-0000");
const std::string threadPath = "/api/private/mobile/threads/thr-seed-0000";

// Reduces messages to their ids, in order, so that a failed comparison prints something short.
std::vector<QString> ids(const std::vector<APIThreadIncomingMessage>& messages)
{
    std::vector<QString> result;
    for (const auto& message : messages)
        result.push_back(message.id);
    return result;
}

// The seeded Thread with the sample's reply "in-demo-1" and one more that arrived later, in a
// section whose undo window follows the test's time.
class ThreadNewEmailSectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        backend.server().seedDemoShapes("demo-user");
        // The extra mail is added after seeding, which provides the Thread, and before the load,
        // so a single load brings both messages.
        added = QString::fromStdString(*backend.server().addThreadMail(threadId.toStdString(), "Re: Plan", "Fine."));
        runTask(model.load(true));
        ASSERT_EQ(model.incomingMessages().size(), 2u);
    }

    const APIThreadIncomingMessage& message(const QString& id) const
    {
        for (const auto& listed : model.incomingMessages()) {
            if (listed.id == id)
                return listed;
        }
        // Throwing makes a test fail when the message it asks about has left the list.
        throw std::runtime_error("not listed");
    }

    // Clicks a row's remove button and returns once the removal has either succeeded or failed.
    void removeAndWait(const QString& id)
    {
        auto* remove = section.row(id)->findChild<QToolButton*>("thread-new-email-remove");
        remove->click();
        // The id is compared because an earlier removal may still be on offer: without it, a
        // second removal would end the wait at once. The error ends the wait when the server
        // refuses.
        ASSERT_TRUE(waitUntil([&] {
            return (controller.removedIncoming() && controller.removedIncoming()->id == id) || model.incomingError();
        }));
        // Widgets released with deleteLater live on until this event is delivered. Sending it here
        // means the tests look at the section after such rows are gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::size_t requestsTo(const std::string& path) { return backend.server().requests("POST", path).size(); }

    // isHidden asks about the notice itself, whatever the visibility of the widgets around it.
    bool noticeShown() const { return !section.findChild<QWidget*>("thread-new-email-removed")->isHidden(); }

    // The order matters: the controller refers to the model and the manual time, and the section
    // to the model and the controller. Members are destroyed in reverse, so each goes before what
    // it refers to.
    TestBackend backend;
    ThreadDetailViewModel model{threadId, {}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient())};
    ManualSleep time;
    NewEmailSectionController controller{model, backend.sharedClient(), time.sleeper()};
    ThreadNewEmailSection section{model, controller, true, [] {}};
    QString added;
};

} // namespace

TEST_F(ThreadNewEmailSectionTest, ListsNewMailAndMarksAnOpenedMessageSeen)
{
    EXPECT_FALSE(section.isHidden());
    EXPECT_EQ(section.findChild<CollapsibleSectionHeader*>()->countText(), "2");
    ThreadUnreadMailRow* row = section.row(QStringLiteral("in-demo-1"));
    ASSERT_NE(row, nullptr);
    EXPECT_NE(section.row(added), nullptr);

    // One click starts two things, the seen request and the read of the body, so each is waited
    // for separately below.
    row->findChild<QToolButton*>("thread-new-email-more")->click();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(threadPath + "/incoming/in-demo-1/seen") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !row->state().loading(); }));
    EXPECT_EQ(message("in-demo-1").state, APIThreadIncomingMessage::State::seen);
    // The pointers are compared because the open state lives in the row: a rebuilt row would start
    // again and lose the body being read.
    EXPECT_EQ(section.row(QStringLiteral("in-demo-1")), row) << "marking seen keeps the open row";
    EXPECT_TRUE(row->findChild<QLabel*>("thread-new-email-new")->isHidden());
    EXPECT_TRUE(row->state().expanded()) << "the body read went on through the change";
}

TEST_F(ThreadNewEmailSectionTest, ARemovedMessageCanBePutBackWithinTheWindow)
{
    removeAndWait(added);
    EXPECT_EQ(ids(model.incomingMessages()), std::vector<QString>{"in-demo-1"});
    EXPECT_EQ(section.row(added), nullptr);
    EXPECT_TRUE(noticeShown());
    EXPECT_EQ(requestsTo(threadPath + "/incoming/" + added.toStdString() + "/dismiss"), 1u);

    // Five of the six seconds pass, so the offer must still stand when undo is clicked.
    time.advance(5s);
    EXPECT_TRUE(noticeShown()) << "still within the six seconds";
    section.findChild<QPushButton*>("thread-new-email-undo")->click();
    EXPECT_FALSE(noticeShown()) << "the offer goes at once";
    EXPECT_FALSE(controller.hasRemovedIncomingTask());
    ASSERT_TRUE(waitUntil([&] { return requestsTo(threadPath + "/incoming/" + added.toStdString() + "/restore") == 1; }));
    EXPECT_EQ(model.incomingMessages().size(), 2u);
    EXPECT_NE(section.row(added), nullptr);

    // This brings the total to ten seconds, well past the end of the first window, so a countdown
    // that had not been cancelled would have fired by now.
    time.advance(5s);
    EXPECT_FALSE(controller.removedIncoming()) << "the cancelled countdown clears nothing later";
}

// The removals come at 0 s and 3 s. Advancing by 4 s reaches 7 s, past the first window's end at 6
// s but only 4 s into the second. Two more seconds reach 9 s, exactly six after the second
// removal, and the offer ends.
TEST_F(ThreadNewEmailSectionTest, TheOfferFollowsTheLatestRemovalAndEndsAfterSixSeconds)
{
    removeAndWait(QStringLiteral("in-demo-1"));
    time.advance(3s);
    removeAndWait(added);
    EXPECT_EQ(controller.removedIncoming()->id, added);
    EXPECT_FALSE(section.isHidden()) << "no rows left, but the offer shows";
    // The header counts listed messages only; the removed one on offer isn't included.
    EXPECT_EQ(section.findChild<CollapsibleSectionHeader*>()->countText(), "0");

    time.advance(4s);
    EXPECT_TRUE(noticeShown()) << "six seconds run from the second removal";
    time.advance(2s);
    EXPECT_FALSE(controller.removedIncoming());
    EXPECT_TRUE(section.isHidden());
}

TEST_F(ThreadNewEmailSectionTest, AFailedRemovalRestoresTheMessageAndOffersNoUndo)
{
    // Set up before the click, so that the dismiss request is the one that fails.
    backend.server().failNext("POST", threadPath + "/incoming/in-demo-1/dismiss", {.status = 500, .body = "{}"});
    removeAndWait(QStringLiteral("in-demo-1"));

    EXPECT_EQ(model.incomingMessages().size(), 2u);
    EXPECT_NE(section.row(QStringLiteral("in-demo-1")), nullptr);
    EXPECT_FALSE(controller.removedIncoming());
    EXPECT_FALSE(noticeShown());
    auto* error = section.findChild<QLabel*>("thread-new-email-error");
    EXPECT_FALSE(error->isHidden());
    // The fallback text makes a missing error show up as a mismatch instead of dereferencing an
    // empty optional.
    EXPECT_EQ(error->text(), model.incomingError().value_or("<none>"));
}

TEST(ThreadNewEmailSectionWithoutClientTest, ThreadMatchesCannotBeRemovedAndNothingShowsWithoutMail)
{
    ThreadDetailResponse detail;
    detail.id = QStringLiteral("thr-1");
    APIThreadIncomingMessage threadMatch;
    threadMatch.id = QStringLiteral("t-1");
    // Copied from the first message and then given its own id and match kind, so nothing else can
    // explain why only the reply gets a remove button.
    APIThreadIncomingMessage reply = threadMatch;
    reply.id = QStringLiteral("r-1");
    reply.matchKind = APIThreadIncomingMessage::MatchKind::reply;
    detail.incomingMessages = {threadMatch, reply};

    ThreadDetailViewModel model(QStringLiteral("thr-1"), {}, std::make_shared<FixedThreadFetcher>(detail));
    NewEmailSectionController controller(model, nullptr);
    ThreadNewEmailSection section(model, controller, true, [] {});
    EXPECT_TRUE(section.isHidden()) << "no mail, no offer, no error";

    runTask(model.load(true));
    EXPECT_FALSE(section.isHidden());
    EXPECT_EQ(section.row("t-1")->findChild<QToolButton*>("thread-new-email-remove"), nullptr);
    EXPECT_NE(section.row("r-1")->findChild<QToolButton*>("thread-new-email-remove"), nullptr);
    // loadBody returns a function that starts the read, hence the second pair of parentheses. With
    // a null client it yields nothing and doesn't fail.
    EXPECT_EQ(runTask(controller.loadBody(reply)()), std::nullopt) << "without a client nothing is read";

    section.setOpen(false);
    // Folding may take effect later, so the test waits. isVisibleTo asks whether the row would
    // show if the section did, which doesn't depend on a window being on screen.
    EXPECT_TRUE(waitUntil([&] { return !section.row("t-1")->isVisibleTo(&section); }));
    EXPECT_EQ(section.findChild<CollapsibleSectionHeader*>()->countText(), "2") << "folded, it still counts";
}
