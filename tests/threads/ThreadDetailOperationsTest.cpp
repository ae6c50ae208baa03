/*
 * Runs the thread model's operations over HTTP against the test backend and checks both ends: the
 * model's state and the requests the server counted. Several operations change the model at once
 * and settle when the answer comes, so tests keep the task, look at the interim state and only
 * then run it to its end. Failures are queued with failNext for a method and a path, and a delayed
 * one lets a reload overtake the request. The fixture seeds, loads and then clears the request log
 * before each test, so counts start from zero.
 */
#include "api/APIError.h"
#include "api/catalog/ActionEndpoints.h"
#include "api/models/ActionOperationalizationView.h"
#include "api/models/ActionRequestBodies.h"
#include "devserver/ShapeLog.h"
#include "support/RunDetached.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "threads/ThreadDetailViewModel.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace keldra;
using namespace keldra::test;

namespace {

constexpr char seededId[] = "thr-seed-0000";
// Faults are queued under the full path, while sent() takes only the part after this prefix.
const std::string threadPath = std::string("/api/private/mobile/threads/") + seededId;

// The default body carries "Nope." as its message, which is the text the tests later expect in the
// model's error fields. With code 200 the same helper scripts ordinary answers.
devserver::Fault status(int code, std::string body = R"({"message":"Nope.","code":"REFUSED"})")
{
    devserver::Fault fault;
    fault.status = code;
    fault.body = std::move(body);
    return fault;
}

// Sets only a delay, long enough to outlast the 300 ms that the abort test waits.
devserver::Fault slow()
{
    devserver::Fault fault;
    fault.delay = std::chrono::milliseconds(400);
    return fault;
}

// The seeded Thread loaded from the stand-in, whose operations then go over real HTTP.
class ThreadDetailOperationsTest : public ::testing::Test {
protected:
    // Seeding must come before the load that fetches the thread. A failed assertion here keeps the
    // test body from running on an empty model.
    void SetUp() override
    {
        backend.server().seedDemoShapes("demo-user");
        model = std::make_unique<ThreadDetailViewModel>(
            seededId, ThreadDetailViewModel::Shell{}, std::make_shared<APIThreadDetailFetcher>(backend.sharedClient()));
        runTask(model->load(true));
        ASSERT_NE(model->evidenceState().loaded(), nullptr);
        // Drops the load's own requests, so that sent() counts only what the test causes.
        backend.server().clearRequests();
    }

    // Matches the whole path: an empty suffix counts reloads of the thread and not the polls below
    // it.
    std::size_t sent(const std::string& method, const std::string& suffix)
    {
        return backend.server().requests(method, threadPath + suffix).size();
    }

    // Returns a copy, which stays usable after the message has left the model's list. Throws if
    // the list is empty.
    APIThreadIncomingMessage listedMail() const { return model->incomingMessages().at(0); }

    // Declared before the model, so the model is destroyed first and the backend outlives it.
    TestBackend backend;
    std::unique_ptr<ThreadDetailViewModel> model;
};

// The section shown does not always share the move's name: later puts the thread under action, and
// dismissed under other.
TEST_F(ThreadDetailOperationsTest, AMoveShowsItsSectionAtOnceAndTakesTheAnswer)
{
    struct Case {
        ThreadMove choice;
        ThreadDetailViewModel::Placement atOnce;
    };
    for (const Case& c : {Case{ThreadMove::later, ThreadDetailViewModel::Placement::action},
                          Case{ThreadMove::resolved, ThreadDetailViewModel::Placement::resolved},
                          Case{ThreadMove::dismissed, ThreadDetailViewModel::Placement::other}}) {
        // The call itself already changes the placement. The answer is awaited only after that has
        // been checked.
        auto moving = model->move(c.choice, backend.sharedClient());
        EXPECT_EQ(model->placement(), c.atOnce);
        EXPECT_TRUE(runTask(std::move(moving)));
        EXPECT_EQ(model->moveError(), std::nullopt);
    }
    EXPECT_EQ(sent("PUT", "/user-state"), 3u);
}

TEST_F(ThreadDetailOperationsTest, AFailedMoveRollsBackUnlessAReloadCameFirst)
{
    backend.server().failNext("PUT", threadPath + "/user-state", status(500));
    EXPECT_FALSE(runTask(model->move(ThreadMove::resolved, backend.sharedClient())));
    // The seeded thread starts in action, so this is the rollback from resolved.
    EXPECT_EQ(model->placement(), ThreadDetailViewModel::Placement::action);
    EXPECT_EQ(model->moveError(), QString("Nope."));

    // The refusal arrives after a reload: the reloaded state stays and no text is shown.
    devserver::Fault late = status(500);
    // The delay gives the reload below time to finish before the refusal arrives.
    late.delay = std::chrono::milliseconds(400);
    backend.server().failNext("PUT", threadPath + "/user-state", late);
    auto moving = model->move(ThreadMove::resolved, backend.sharedClient());
    runTask(model->load(false));
    EXPECT_FALSE(runTask(std::move(moving)));
    EXPECT_EQ(model->placement(), ThreadDetailViewModel::Placement::action);
    // The placement is action with or without a rollback, so the missing text is what shows that
    // the late refusal was ignored. The false result still tells the caller that the move failed.
    EXPECT_EQ(model->moveError(), std::nullopt);
}

TEST_F(ThreadDetailOperationsTest, AFailedArchiveUnarchivesWithTheServersText)
{
    // A body that isn't JSON, so the text shown has to come from the raw answer.
    backend.server().failNext("DELETE", threadPath, status(502, "Bad gateway"));
    auto archiving = model->archive(backend.sharedClient());
    EXPECT_EQ(model->placement(), ThreadDetailViewModel::Placement::archived);
    EXPECT_FALSE(runTask(std::move(archiving)));
    EXPECT_FALSE(model->isArchived());
    EXPECT_EQ(model->moveError(), QString("Bad gateway")) << "a server's own words are shown as sent";

    // The queued failure was used up by the first attempt, so the same call now reaches the normal
    // answer.
    EXPECT_TRUE(runTask(model->archive(backend.sharedClient())));
    EXPECT_TRUE(model->isArchived());
}

TEST_F(ThreadDetailOperationsTest, MailIsTakenOutPutBackAndMarkedSeen)
{
    const APIThreadIncomingMessage mail = listedMail();
    APIThreadIncomingMessage threadMatch = mail;
    threadMatch.matchKind = APIThreadIncomingMessage::MatchKind::thread;
    // A message that belongs by thread match can't be taken out. The model refuses it locally, and
    // the next check shows that no request was sent.
    EXPECT_FALSE(runTask(model->removeIncoming(threadMatch, backend.sharedClient())));
    EXPECT_EQ(sent("POST", "/incoming/in-demo-1/dismiss"), 0u);

    EXPECT_TRUE(runTask(model->removeIncoming(mail, backend.sharedClient())));
    EXPECT_TRUE(model->incomingMessages().empty());

    // An undated message counts as the oldest; one already listed is not put back twice.
    APIThreadIncomingMessage undated = mail;
    undated.sentAt.reset();
    runTask(model->restoreIncoming(undated, backend.sharedClient()));
    runTask(model->restoreIncoming(undated, backend.sharedClient()));
    EXPECT_EQ(sent("POST", "/incoming/in-demo-1/restore"), 1u);
    ASSERT_EQ(model->incomingMessages().size(), 1u);

    // The same stale copy is passed twice, yet only one request goes out, so the second call must
    // be judged by the model's listed message and not by the argument.
    runTask(model->markIncomingSeen(mail, backend.sharedClient()));
    runTask(model->markIncomingSeen(mail, backend.sharedClient()));
    EXPECT_EQ(model->incomingMessages().at(0).state, APIThreadIncomingMessage::State::seen);
    EXPECT_EQ(sent("POST", "/incoming/in-demo-1/seen"), 1u);
}

TEST_F(ThreadDetailOperationsTest, FailedMailChangesUndoThemselves)
{
    const APIThreadIncomingMessage mail = listedMail();
    backend.server().failNext("POST", threadPath + "/incoming/in-demo-1/dismiss", status(500));
    // The list is restored and the text shown, because nothing newer arrived in between.
    EXPECT_FALSE(runTask(model->removeIncoming(mail, backend.sharedClient())));
    EXPECT_EQ(model->incomingMessages().size(), 1u);
    EXPECT_EQ(model->incomingError(), QString("Nope."));

    // A removal refused after a reload leaves the reloaded list and shows no text.
    devserver::Fault late = status(500);
    late.delay = std::chrono::milliseconds(400);
    backend.server().failNext("POST", threadPath + "/incoming/in-demo-1/dismiss", late);
    auto removing = model->removeIncoming(mail, backend.sharedClient());
    runTask(model->load(false));
    // The refusal is still returned to the caller, even though neither the list nor the error text
    // shows it.
    EXPECT_FALSE(runTask(std::move(removing)));
    EXPECT_EQ(model->incomingError(), std::nullopt);

    // A refused put-back takes the message out again.
    ASSERT_TRUE(runTask(model->removeIncoming(listedMail(), backend.sharedClient())));
    // The removal above has to succeed first, because restoring a message that is still listed
    // sends nothing and the fault would never be met.
    backend.server().failNext("POST", threadPath + "/incoming/in-demo-1/restore", status(500));
    runTask(model->restoreIncoming(mail, backend.sharedClient()));
    EXPECT_TRUE(model->incomingMessages().empty());
    EXPECT_EQ(model->incomingError(), QString("Nope."));
}

TEST_F(ThreadDetailOperationsTest, AStatusRefreshPollsWhileRunningThenReloads)
{
    // In {5, 1, 3} the first poll gets the scripted running, the second the server's own running
    // and the third the end, so three of five allowed polls are used. In {3, 3, 3} the limit stops
    // it while still running, and in {0, 0, 0} it never polls.
    struct Case {
        int maxPolls;
        int runningAnswers;
        std::size_t polls;
    };
    // After the scripted answers the stand-in itself reports running once more.
    for (const Case& c : {Case{0, 0, 0}, Case{3, 3, 3}, Case{5, 1, 3}}) {
        backend.server().clearRequests();
        if (c.runningAnswers > 0)
            backend.server().failNext("GET", threadPath + "/status/refresh", status(200, R"({"running":true})"),
                                      c.runningAnswers);
        // The short interval keeps the test quick. The refreshing flag is set by the call itself,
        // before the task is awaited.
        auto refreshing = model->refreshStatus(backend.sharedClient(), std::chrono::milliseconds(1), c.maxPolls);
        EXPECT_TRUE(model->isRefreshingStatus());
        runTask(std::move(refreshing));
        EXPECT_FALSE(model->isRefreshingStatus());
        EXPECT_EQ(sent("POST", "/status/refresh"), 1u) << c.maxPolls;
        EXPECT_EQ(sent("GET", "/status/refresh"), c.polls) << c.maxPolls;
        // The reload follows even when no poll was made or the limit was reached.
        EXPECT_EQ(sent("GET", ""), 1u) << "reloads once";
    }

    backend.server().failNext("POST", threadPath + "/status/refresh", status(503));
    runTask(model->refreshStatus(backend.sharedClient(), std::chrono::milliseconds(1), 3));
    EXPECT_EQ(model->statusError(), QString("Nope."));
    // A refused start must clear the flag too, or the model would look busy for good.
    EXPECT_FALSE(model->isRefreshingStatus());
}

TEST_F(ThreadDetailOperationsTest, SuggestionsOpenIntoTasksAndAGoneOneLeaves)
{
    // Returns the action by value, so it doesn't depend on the model's list, which opening a
    // suggestion may change. An unknown id throws, so a changed seed fails here and not further
    // on.
    const auto suggestion = [&](const QString& id) {
        for (const auto& action : model->recommendedActions())
            if (action.id == id)
                return action;
        throw std::logic_error("no such suggestion");
    };
    EXPECT_EQ(runTask(model->openSuggestion(suggestion("ra-demo-1"), backend.sharedClient())), QString("task-demo-1"));
    // The first suggestion yields its task without an open request.
    EXPECT_EQ(sent("POST", "/recommended-actions/ra-demo-1/open"), 0u);
    EXPECT_EQ(runTask(model->openSuggestion(suggestion("ra-demo-2"), backend.sharedClient())), QString("task-demo-2"));

    // A suggestion the server no longer has gives no task and a text for the user, not an
    // exception.
    EXPECT_EQ(runTask(model->openSuggestion(suggestion("ra-demo-gone"), backend.sharedClient())), std::nullopt);
    EXPECT_EQ(model->recommendedError(), QString("That suggestion is no longer available."));
    EXPECT_EQ(model->recommendedActions().size(), 3u);
}

TEST_F(ThreadDetailOperationsTest, StartingAnActionReturnsItOrSaysWhyNot)
{
    const auto started = runTask(model->startAction(QString("Call Dana"), std::nullopt, backend.sharedClient()));
    ASSERT_TRUE(started.has_value());
    EXPECT_FALSE(started->taskId.isEmpty());

    backend.server().failNext("POST", threadPath + "/actions", status(500));
    EXPECT_EQ(runTask(model->startAction(QString("Call Dana"), std::nullopt, backend.sharedClient())), std::nullopt);
    // A failed start reports through the same error field as a failed move.
    EXPECT_EQ(model->moveError(), QString("Nope."));
}

// An own action becomes a task the lists sync and the task screen can act on: its row reaches the
// Task shape and its one action answers.
TEST_F(ThreadDetailOperationsTest, AnOwnActionsTaskSyncsAndOffersItsAction)
{
    const auto started = runTask(model->startAction(QString("Call the bank"), std::nullopt, backend.sharedClient()));
    ASSERT_TRUE(started.has_value());
    EXPECT_EQ(started->title, "Call the bank");

    // Reads the Task shape for this user, narrowed to the new id, so tasks from the seed can't
    // satisfy the check.
    const devserver::ShapeLog::Page page = backend.server().shapeLog().read(
        {"demo-user", "Task", std::pair<std::string, std::string>{"id", started->taskId.toStdString()}, {}}, 0, 10);
    ASSERT_EQ(page.operations.size(), 1u);
    EXPECT_EQ(page.operations[0].value.at("name"), "Call the bank");

    // Uses the id that starting the action returned, which shows that the task can be acted on as
    // well as listed.
    const ActionOperationalizationView view = runTask(ActionEndpoints(backend.client()).decide(started->taskId, {}));
    EXPECT_EQ(view.surface, ActionSurfaceKind::guidance);
}

TEST_F(ThreadDetailOperationsTest, HidingTheStatusIsUndoneOnlyWhileNothingNewerArrived)
{
    int requests = 0;
    // Builds a request that counts its call and then fails with the given error. The error is
    // captured by value because the returned closure outlives this call, while the counter is
    // shared by reference.
    const auto failing = [&](std::exception_ptr error) {
        return [&requests, error]() -> QCoro::Task<void> {
            ++requests;
            std::rethrow_exception(error);
            // Never reached, but it makes the lambda a coroutine: the exception then travels in
            // the task and surfaces when awaited, instead of escaping from the call.
            co_return;
        };
    };
    // The two kinds of failure get different texts: a connection problem is named as such, and
    // anything unknown falls back to the general "Couldn't hide this".
    const auto network = std::make_exception_ptr(APIError::networkError(std::make_exception_ptr(std::runtime_error("x"))));
    runTask(model->setStatusHidden(true, failing(network)));
    // Nothing newer arrived, so the hide is taken back.
    EXPECT_FALSE(model->statusPresentation()->isDismissed);
    EXPECT_EQ(model->statusError(), QString("Unable to connect. Check your internet connection and try again."));

    runTask(model->setStatusHidden(true, failing(std::make_exception_ptr(std::runtime_error("x")))));
    EXPECT_EQ(model->statusError(), QString("Couldn't hide this. Try again."));

    runTask(model->hideStatus(backend.sharedClient()));
    EXPECT_TRUE(model->statusPresentation()->isDismissed);
    EXPECT_EQ(sent("POST", "/status/dismiss"), 1u);
    runTask(model->hideStatus(backend.sharedClient()));
    EXPECT_EQ(sent("POST", "/status/dismiss"), 1u) << "an already hidden status sends nothing";

    // A show refused after a reload started keeps the reloaded presentation and shows no text.
    backend.server().failNext("DELETE", threadPath + "/status/dismiss", [] {
        // The refusal is held back so that the reload finishes first.
        devserver::Fault late = status(500);
        late.delay = std::chrono::milliseconds(400);
        return late;
    }());
    auto showing = model->showStatus(backend.sharedClient());
    runTask(model->load(false));
    runTask(std::move(showing));
    EXPECT_EQ(model->statusError(), std::nullopt);
    // Each failing request ran exactly once, so a failure is not retried.
    EXPECT_EQ(requests, 2);
}

TEST_F(ThreadDetailOperationsTest, AMailBodyLoadsTrimmedOrNotAtAll)
{
    const APIThreadIncomingMessage mail = listedMail();
    EXPECT_EQ(runTask(loadIncomingMailBody(mail, backend.sharedClient())), QString("Thursday works for me.\n\nDana"));

    const std::string emailPath = "/api/private/mobile/emails/google/" + mail.gmailMessageId.toStdString();
    // The body is whitespace only and trims to an empty string. That is a loaded but blank mail,
    // distinct from the nullopt that the cases below give when nothing could be loaded.
    backend.server().failNext("GET", emailPath, status(200,
        R"({"state":"ok","detail":{"ref":{"accountId":"google","messageId":"m"},"gmailThreadId":"g","subject":"",)"
        R"("from":"","to":[],"cc":[],"date":"","body":" \n\t ","bodyRevision":"r","externalUrl":"","origin":"gmail",)"
        R"("truncated":false,"attachments":[]}})"));
    EXPECT_EQ(runTask(loadIncomingMailBody(mail, backend.sharedClient())), QString(""));

    APIThreadIncomingMessage unknown = mail;
    unknown.gmailMessageId = "no-such-message";
    EXPECT_EQ(runTask(loadIncomingMailBody(unknown, backend.sharedClient())), std::nullopt);

    APIThreadIncomingMessage noProvider = mail;
    noProvider.providerId.reset();
    // Cleared so that the empty log proves the missing provider was noticed before any request
    // went out.
    backend.server().clearRequests();
    EXPECT_EQ(runTask(loadIncomingMailBody(noProvider, backend.sharedClient())), std::nullopt);
    EXPECT_TRUE(backend.server().requests().empty());
}

// The released model's request is aborted rather than finished for nobody, and the move ends there:
// nothing after the request runs.
TEST_F(ThreadDetailOperationsTest, AModelReleasedMidRequestAbortsIt)
{
    backend.server().failNext("PUT", threadPath + "/user-state", slow());
    auto moving = model->move(ThreadMove::resolved, backend.sharedClient());
    model.reset();
    std::optional<bool> moved;
    // Captures nothing and takes the task as a parameter, because parameters are moved into the
    // coroutine's frame and live as long as it does. The result is written through a reference to
    // the local above.
    const auto keeping = [](QCoro::Task<bool> task, std::optional<bool>& result) -> QCoro::Task<void> {
        result = co_await std::move(task);
    };
    // The wait of 300 ms is shorter than the 400 ms delay, and the task must not have run to its
    // end within it.
    EXPECT_FALSE(runDetachedToEnd(keeping(std::move(moving), moved), std::chrono::milliseconds(300)));
    // Tests whether there is a value at all: even a move that had returned false would fail this.
    EXPECT_FALSE(moved);
}

} // namespace
