/*
 * Drives RemoteCodebaseDesigns against in-memory fakes and follows a design from the choice of a
 * computer to the end of its run. A test sets what the lister, starter and watcher will answer,
 * calls refreshWorkers(), select(), startDraft(), resume() or stop(), and compares the resulting
 * state. Progress reaches the object only when a test calls report() on the watcher, which hands
 * the update to the handler registered for that asset. Selections, progress lines and stop
 * problems are all held under the step key taken from the context.
 */
#include "api/APIError.h"
#include "api/models/AssetGenerationError.h"
#include "api/models/AssetGenerationRefusal.h"
#include "codebase/RemoteDesignFakes.h"
#include "storage/ContentDigest.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

#include <functional>

namespace keldra {
namespace {

using test::runTask;
using namespace test::remote_design_fakes;
using Workers = RemoteCodebaseDesigns::Workers;

// The fakes are shared pointers, so a test can change their answers and read their records while
// the designs object holds them too.
class RemoteCodebaseDesignsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One online computer is listed from the start, so a test that is not about the list can
        // select "w-desk" directly.
        lister->list = std::vector{worker(QStringLiteral("w-desk"), QStringLiteral("Desk"), QStringLiteral("2026-12-20T09:00:00.250Z"))};
        context.taskID = QStringLiteral("task-1");
        context.actionID = QStringLiteral("act-1");
        context.actionType = QStringLiteral("design-doc");
        context.actionTitle = QStringLiteral("Design the checkout");
        context.stanceOption = QStringLiteral("bold");
    }

    QString key() const { return context.stepKey(); }
    // Gives an empty string for an outcome other than Started, so a nonempty result proves both
    // the case and the asset.
    QString started(const CodebaseDraftStart& start) const
    {
        const auto* value = std::get_if<CodebaseDraftStart::Started>(&start.value);
        return value ? value->assetID : QString();
    }
    // Gives no value for an outcome other than Blocked, which lets a table row compare it with an
    // optional message.
    std::optional<QString> blocked(const CodebaseDraftStart& start) const
    {
        const auto* value = std::get_if<CodebaseDraftStart::Blocked>(&start.value);
        return value ? std::optional(value->message) : std::nullopt;
    }

    std::shared_ptr<ListerFake> lister = std::make_shared<ListerFake>();
    std::shared_ptr<StarterFake> starter = std::make_shared<StarterFake>();
    std::shared_ptr<WatcherFake> watcher = std::make_shared<WatcherFake>();
    // Declared after the fakes because members are initialised in order and this one is built from
    // them. The starter appears twice since it plays two roles, starting designs and cancelling
    // them.
    RemoteCodebaseDesigns designs{{lister, starter, watcher, starter}};
    CodebaseStepContext context;
};

TEST_F(RemoteCodebaseDesignsTest, TheListIsReadInHeartbeatOrderAndEachFailureIsItsOwnState)
{
    EXPECT_EQ(designs.workers(), Workers{Workers::Loading{}});
    // Two heartbeats can be read and two cannot, one being a word and one null. The readable ones
    // come first, newest to oldest, and the others follow in the order the server listed them.
    lister->list = std::vector{
        worker(QStringLiteral("unread-1"), QStringLiteral("A"), QStringLiteral("yesterday")),
        worker(QStringLiteral("older"), QStringLiteral("B"), QStringLiteral("2026-12-20T08:00:00Z")),
        worker(QStringLiteral("unread-2"), QStringLiteral("C"), QString()),
        worker(QStringLiteral("newer"), QStringLiteral("D"), QStringLiteral("2026-12-20T09:00:00.500Z")),
    };
    runTask(designs.refreshWorkers());
    ASSERT_TRUE(designs.workers().loaded());
    std::vector<QString> order;
    for (const CodebaseWorker& listed : *designs.workers().loaded())
        order.push_back(listed.id);
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("newer"), QStringLiteral("older"), QStringLiteral("unread-1"),
                                           QStringLiteral("unread-2")}));

    struct Row {
        const char* name;
        std::function<void()> arrange;
        Workers expected;
    };
    // A list that is absent and a request that failed are different states: the first is
    // Unavailable, the second Failed with a message for the user.
    const std::vector<Row> rows = {
        {"no list", [&] { lister->list.reset(); }, {Workers::Unavailable{}}},
        {"server's words", [&] { lister->failure = std::make_exception_ptr(APIError::serverError(500, QStringLiteral("Down for a moment."), std::nullopt)); },
         {Workers::Failed{QStringLiteral("Down for a moment.")}}},
        {"timeout", [&] { lister->failure = std::make_exception_ptr(APIError::timeout()); },
         {Workers::Failed{QStringLiteral("The request timed out. Please try again.")}}},
        {"signed out", [&] { lister->failure = std::make_exception_ptr(APIError::unauthorized()); },
         {Workers::Failed{QStringLiteral("Session expired. Please sign in again.")}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the failure of the previous row before this one is arranged. The list stays
        // absent after the first row, which does not disturb the others, because the fake throws
        // its failure before it looks at the list.
        lister->failure = nullptr;
        row.arrange();
        runTask(designs.refreshWorkers());
        EXPECT_EQ(designs.workers(), row.expected);
    }

    lister->failure = nullptr;
    lister->list.reset();
    // The last row left the state Failed, so this refresh moves it to Unavailable before the
    // signal is connected. The refresh after it then finds nothing to change.
    runTask(designs.refreshWorkers());
    int notified = 0;
    QObject::connect(&designs, &RemoteCodebaseDesigns::changed, [&] { ++notified; });
    runTask(designs.refreshWorkers());
    EXPECT_EQ(notified, 0) << "the same state again tells nobody";
}

TEST_F(RemoteCodebaseDesignsTest, AStartOnTheChosenComputerIsFollowedToItsEnd)
{
    // NotGrounded is the answer for a step without a chosen computer, and it comes before any
    // request to the backend.
    EXPECT_EQ(runTask(designs.startDraft(context)), CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}});
    EXPECT_TRUE(starter->requests.empty()) << "nothing chosen, nothing asked";

    designs.select(QStringLiteral("w-desk"), key());
    EXPECT_TRUE(designs.usesCodebase(key()));
    const QString asset = started(runTask(designs.startDraft(context)));
    ASSERT_FALSE(asset.isEmpty());
    ASSERT_EQ(starter->requests.size(), 1u);
    const AssetGenerateRequest& request = starter->requests[0];
    // The asset ID is proposed in the request itself, so it is known even if no answer arrives. It
    // must be in lower case.
    EXPECT_EQ(request.assetId, asset);
    EXPECT_EQ(request.assetId, request.assetId.toLower());
    EXPECT_EQ(request.codebase->workerId, QStringLiteral("w-desk"));
    // The commit comes from the listed computer's reading, so the request states which state of
    // the code it expects to find there.
    EXPECT_EQ(request.codebase->expectedReading.commit, QStringLiteral("c0ffee"));
    // The revision is a digest over the action ID and the chosen stance, with nothing for the
    // third part in this context.
    EXPECT_EQ(request.codebase->missionRevision, contentDigest(QStringLiteral("act-1"), QStringLiteral("bold"), std::nullopt));
    EXPECT_FALSE(request.model);
    EXPECT_EQ(designs.progress(key())->summary, QStringLiteral("Checking the code…"));
    EXPECT_FALSE(designs.progress(key())->canStop) << "no Stop before the first update";

    // While the step is running, a second start returns the asset already followed and sends no
    // request.
    EXPECT_EQ(started(runTask(designs.startDraft(context))), asset);
    EXPECT_EQ(starter->requests.size(), 1u) << "a running step is not started twice";

    // The update carries no worker label, yet the line says Desk: the name comes from the computer
    // the step was started on.
    watcher->report(asset, {QStringLiteral("processing"), stage("waiting_for_computer")});
    EXPECT_EQ(designs.progress(key())->summary, QStringLiteral("Waiting for Desk to answer…"));
    EXPECT_TRUE(designs.progress(key())->canStop);
    WorkflowProgressData reading = stage("reading_code");
    // Only `asked` is set, so the count of answers starts from zero and the line reads "0 of 3".
    reading.asked = 3;
    watcher->report(asset, {QStringLiteral("processing"), reading});
    EXPECT_EQ(designs.progress(key())->summary, QStringLiteral("Checking the code (0 of 3 answered)…"));
    watcher->report(asset, {QStringLiteral("done"), std::nullopt});
    EXPECT_EQ(designs.progress(key())->summary, QStringLiteral("Written."));
    EXPECT_EQ(designs.progress(key())->finishedAssetID, asset);
    // The end stops the watching but keeps the line, so the step can still show its finished
    // asset.
    EXPECT_FALSE(designs.watching().contains(key()));
    EXPECT_EQ(watcher->stopped, std::vector{asset});
    // stopWatching() has erased the handler in the fake, so this report finds no one to call.
    watcher->report(asset, {QStringLiteral("processing"), std::nullopt});
    EXPECT_EQ(designs.progress(key())->summary, QStringLiteral("Written.")) << "nothing is heard after the end";
}

TEST_F(RemoteCodebaseDesignsTest, StartsThatCannotGoAheadSayWhy)
{
    using Make = std::function<void()>;
    // A row lists what a start leaves behind: its message, whether the choice survives, and how
    // many times the list was read.
    struct Row {
        const char* name;
        Make arrange;
        std::optional<QString> message; // none: started
        bool keepsChoice;
        int refreshes;
    };
    const QString staleMessage = QStringLiteral("Reconnect this computer.");
    // A start reads the list once to see whether the chosen computer can still work. If it is
    // gone, or there is no list, the choice is dropped; a computer that is merely paused stays
    // chosen. A stale binding costs a second read, because the refusal means the list just used no
    // longer matches the server.
    const std::vector<Row> rows = {
        {"gone from the list", [&] { lister->list = std::vector<CodebaseWorker>{}; }, RemoteCodebaseDesigns::goneMessage, false, 1},
        {"no list", [&] { lister->list.reset(); }, RemoteCodebaseDesigns::goneMessage, false, 1},
        {"checkout changed", [&] {
             lister->list = std::vector{worker(QStringLiteral("w-desk"), QStringLiteral("Desk"), QString(), QStringLiteral("paused"),
                                               QStringLiteral("checkout_changed"))};
         }, QStringLiteral("Desk's checkout changed since it was connected. Restart `keldra worker serve` there, then try again."), true, 1},
        {"paused", [&] {
             lister->list = std::vector{worker(QStringLiteral("w-desk"), QStringLiteral("Desk"), QString(), QStringLiteral("paused"))};
         }, QStringLiteral("Desk is paused."), true, 1},
        {"stale binding", [&] {
             starter->failure = std::make_exception_ptr(AssetGenerationRefusal(staleMessage, QStringLiteral("stale_binding"), std::nullopt));
         }, staleMessage, true, 2},
        {"refused", [&] {
             starter->failure = std::make_exception_ptr(AssetGenerationRefusal(QStringLiteral("No."), QStringLiteral("other"), std::nullopt));
         }, QStringLiteral("No."), true, 1},
        {"offline", [&] { starter->failure = std::make_exception_ptr(APIError::networkError(nullptr)); },
         QStringLiteral("Unable to connect. Check your internet connection and try again."), true, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new object for each row keeps choices and progress apart, while the fakes are shared
        // and have to be put back by hand.
        RemoteCodebaseDesigns fresh{{lister, starter, watcher, starter}};
        lister->list = std::vector{worker(QStringLiteral("w-desk"), QStringLiteral("Desk"), QString())};
        lister->calls = 0;
        starter->failure = nullptr;
        // Must come after the resets above, which would otherwise overwrite what the row arranges.
        row.arrange();
        fresh.select(QStringLiteral("w-desk"), key());
        const CodebaseDraftStart start = runTask(fresh.startDraft(context));
        EXPECT_EQ(blocked(start), row.message);
        EXPECT_EQ(fresh.selections().contains(key()), row.keepsChoice);
        EXPECT_EQ(lister->calls, row.refreshes);
        EXPECT_FALSE(fresh.progress(key())) << "a start that failed leaves no line";
    }

    starter->failure = nullptr;
    // The backend answers that the draft exists already and names it, so the result carries
    // "draft-7" rather than the proposed ID, and nothing is followed.
    starter->alreadyFinished = true;
    starter->acknowledged = QStringLiteral("draft-7");
    designs.select(QStringLiteral("w-desk"), key());
    EXPECT_EQ(runTask(designs.startDraft(context)), CodebaseDraftStart{CodebaseDraftStart::ExistingDraft{QStringLiteral("draft-7")}});
    EXPECT_FALSE(designs.progress(key()));

    // Here the request may have arrived although no answer did. Treating it as failed could lose a
    // running design, so the proposed asset is followed as if it had been acknowledged.
    starter->failure = std::make_exception_ptr(AssetGenerationError::endedBeforeAcknowledgment(std::nullopt));
    const QString followed = started(runTask(designs.startDraft(context)));
    // The fake records a request before it throws, so the last entry is the one just sent. Earlier
    // entries come from the table rows.
    EXPECT_EQ(followed, starter->requests.back().assetId) << "an unconfirmed start follows the proposed asset";
    EXPECT_TRUE(watcher->handlers.contains(followed));
}

TEST_F(RemoteCodebaseDesignsTest, ARunIsStoppedResumedAndEndsAsTheRowSays)
{
    // Stands for a run that was started earlier and is found again by its task and action, without
    // a call to startDraft().
    watcher->active = QStringLiteral("asset-running");
    designs.resume(context);
    EXPECT_EQ(designs.watching().at(key()), QStringLiteral("asset-running"));
    watcher->report(QStringLiteral("asset-running"), {QStringLiteral("processing"), stage("waiting_for_computer")});
    // A resumed step has no chosen computer in this object, and the update gives no label, so the
    // line falls back to "your computer".
    EXPECT_EQ(designs.progress(key())->summary, QStringLiteral("Waiting for your computer to answer…"));
    designs.resume(context);
    EXPECT_EQ(watcher->stopped.size(), 0u) << "a step with a line is not resumed again";

    // A failed stop leaves the run going and records a problem under the step key; the next
    // successful stop removes it.
    starter->cancelFails = true;
    runTask(designs.stop(key()));
    EXPECT_EQ(designs.stopProblem().at(key()), RemoteCodebaseDesigns::stopFailedMessage);
    EXPECT_TRUE(designs.progress(key())->isRunning);
    starter->cancelFails = false;
    runTask(designs.stop(key()));
    EXPECT_FALSE(designs.stopProblem().contains(key()));
    // The fake records a cancellation before it fails, so both attempts are listed.
    EXPECT_EQ(starter->cancelled, (std::vector<QString>{QStringLiteral("asset-running"), QStringLiteral("asset-running")}));

    WorkflowProgressData stopped;
    // The row's status is "failed", and only this phase tells a requested stop from a real
    // failure. It makes the line incomplete and stopped, with no failure text.
    stopped.phase = QStringLiteral("stopped");
    watcher->report(QStringLiteral("asset-running"), {QStringLiteral("failed"), stopped});
    const CodebaseStepProgress line = *designs.progress(key());
    EXPECT_EQ(line.summary, QStringLiteral("Stopped. You can write it again."));
    EXPECT_TRUE(line.wasStopped);
    EXPECT_TRUE(line.isIncomplete);
    EXPECT_FALSE(line.failure);
    runTask(designs.stop(key()));
    EXPECT_EQ(starter->cancelled.size(), 2u) << "nothing followed, nothing to stop";

    // The same status without the phase is a true failure, and its summary is repeated as the
    // failure text.
    const CodebaseStepProgress failed = RemoteCodebaseDesigns::stepProgress(QStringLiteral("failed"), std::nullopt, QStringLiteral("a"), QString());
    EXPECT_EQ(failed.summary, QStringLiteral("The design did not finish."));
    EXPECT_EQ(failed.failure, failed.summary);
    EXPECT_EQ(RemoteCodebaseDesigns::stepProgress(QStringLiteral("processing"), stage("writing"), QStringLiteral("a"), QString()).summary,
              QStringLiteral("Writing the design…"));
}

} // namespace
} // namespace keldra
