// The wait for an email draft, following the draft's row through the real asset detail shape.

#include "actions/EmailDraftWait.h"

#include "api/APITransport.h"
#include "api/catalog/ActionEndpoints.h"
#include "api/models/ActionAPIFailure.h"
#include "platform/URLError.h"
#include "sync/ShapeSyncFixture.h"
#include "sync/ShapeSyncManager.h"

#include <variant>

namespace keldra {
namespace {

using test::runTask;

const QString tookTooLong = QStringLiteral("Writing the email is taking longer than expected. Try again in a moment.");
const QString couldNotWrite = QStringLiteral("Could not write the email. Try again.");

// The draft's text, or the failure the wait ended with.
using Ending = std::variant<QString, ActionAPIFailure>;

class EmailDraftWaitTest : public test::ShapeSyncFixture {
protected:
    // The manager gets its database before any test body runs, so a wait can start a row's sync at
    // once.
    EmailDraftWaitTest() { manager->setDatabase(database, builder, tokens); }

    ~EmailDraftWaitTest() override
    {
        // The destructor body runs before any member or base is destroyed, so the syncs are ended
        // while the clock and monitor they point to still exist.
        manager->stopAll();
        manager->waitForStoppedSyncs();
    }

    // Each poll moves the test clock by its interval. Before the first read the row's syncs are given
    // the real time they need to bring the backend's row to `settledStatus`.
    EmailDraftWait::Options options()
    {
        EmailDraftWait::Options options;
        options.clock = &clock;
        options.sleep = [this](std::chrono::milliseconds duration, std::stop_token stop) -> QCoro::Task<void> {
            // The count goes up before onPoll runs, so a hook that wants the first poll tests for
            // polls == 1.
            ++polls;
            clock.advance(duration);
            if (onPoll)
                onPoll();
            // This comes after onPoll because the hook may be what makes the backend end the
            // draft. Waiting for "failed" before the hook had called finishEmailDrafts() would use
            // up the 30 seconds.
            if (polls == 1 && settled) {
                // A "done" row also waits for its content, which comes by the row's own sync.
                const auto reached = [&] {
                    // A missing content reads as the text "NULL" here, while an empty one does
                    // not. A "done" row with "" therefore passes this check, and the wait under
                    // test is left to judge it.
                    const QString& id = settled->first;
                    return localColumn(QStringLiteral("asset"), QStringLiteral("processingStatus"))[id] == settled->second
                        && (settled->second != QStringLiteral("done")
                            || localColumn(QStringLiteral("asset"), QStringLiteral("content"))[id] != QStringLiteral("NULL"));
                };
                EXPECT_TRUE(test::waitUntil(reached, std::chrono::seconds(30)));
            }
            // The clock has already been moved, so the pause has no length of its own. It still
            // takes the stop token, since onPoll may have just requested a stop.
            auto pause = pauseOnTimer(std::chrono::milliseconds(0), stop);
            co_await std::move(pause);
        };
        return options;
    }

    // Runs one wait to its end and turns a thrown failure into a value, so that both endings
    // compare with EXPECT_EQ. Leave settledStatus empty when no row is going to arrive, or the
    // first poll fails after 30 seconds.
    Ending waitFor(const QString& assetId, std::optional<QString> settledStatus = std::nullopt, std::stop_token stop = {})
    {
        // Each wait counts from zero, so the first-poll steps happen again for every call within
        // one test.
        polls = 0;
        settled.reset();
        if (settledStatus)
            settled.emplace(assetId, *settledStatus);
        const EmailDraftWait wait(*manager, options());
        try {
            return runTask(wait.waitForEmailDraft(assetId, stop), std::chrono::seconds(60));
        } catch (...) {
            return ActionAPIFailure(std::current_exception());
        }
    }

    // Asks the backend for a new draft through the real endpoint and returns the id of the asset
    // row to wait for.
    QString askForDraft()
    {
        const ActionEndpoints actions(client);
        EmailDraftBody body{QStringLiteral("act-review"), std::nullopt, true};
        return runTask(actions.emailDraft(QStringLiteral("task-demo-actions"), body)).assetId;
    }

    // A row counts as followed while the manager holds a detail task under its shape key, which is
    // how the tests see that a wait has cleaned up after itself.
    bool follows(const QString& assetId) const
    {
        return manager->detailTasks().contains(
            ShapeSyncManager::detailShapeKey(QStringLiteral("asset"), QStringLiteral("id"), assetId));
    }

    // The manager's own sleep returns at once, so its pauses take no real time and leave the test
    // clock alone.
    std::unique_ptr<ShapeSyncManager> manager = std::make_unique<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; }, &monitor});
    std::shared_ptr<APITransport> transport = std::make_shared<APITransport>(builder, tokens);
    APIClient client{transport, builder};
    int polls = 0;
    std::optional<std::pair<QString, QString>> settled;
    std::function<void()> onPoll;
};

TEST_F(EmailDraftWaitTest, TheWaitEndsAsTheBackendEndsTheDraft)
{
    // The scripted outcomes are used up in order: the first draft fails, the second never ends,
    // and the third, with no script left, is written.
    server->scriptEmailDraft(devserver::EmailDraftOutcome::failed);
    server->scriptEmailDraft(devserver::EmailDraftOutcome::never);
    // Both endings carry the same status and code, so the message is the only thing that tells a
    // failed draft from a timeout.
    const std::vector<std::pair<QString, Ending>> expected = {
        {QStringLiteral("failed"), ActionAPIFailure(502, QStringLiteral("generation_failed"), couldNotWrite)},
        {QStringLiteral("processing"), ActionAPIFailure(502, QStringLiteral("generation_failed"), tookTooLong)},
    };
    QString assetId;
    // The backend finishes the draft once its unfinished row has reached this side.
    onPoll = [&] {
        if (polls != 1)
            return;
        // The row must be seen as "processing" first, so that the wait meets an unfinished draft
        // and then its change, not a row that has already ended.
        EXPECT_TRUE(test::waitUntil([&] { return localColumn(QStringLiteral("asset"), QStringLiteral("processingStatus"))
                                                     [assetId] == QStringLiteral("processing"); },
                                    std::chrono::seconds(30)));
        server->finishEmailDrafts();
    };
    for (const auto& [status, ending] : expected) {
        assetId = askForDraft();
        EXPECT_EQ(waitFor(assetId, status), ending);
        EXPECT_FALSE(follows(assetId));
    }
    EXPECT_EQ(polls, 120); // the last wait: 90 seconds of 0.75-second polls

    assetId = askForDraft();
    const QString written = assetId;
    const auto text = waitFor(written, QStringLiteral("done"));
    ASSERT_TRUE(std::holds_alternative<QString>(text)) << std::get<ActionAPIFailure>(text).message.toStdString();
    EXPECT_TRUE(std::get<QString>(text).contains(QStringLiteral("Thursday works for me.")));
    EXPECT_FALSE(follows(written));
}

TEST_F(EmailDraftWaitTest, OnlyALowerCaseDoneWithTextFinishesTheWait)
{
    struct Case {
        const char* status;
        std::optional<std::string> content;
        Ending expected;
    };
    const ActionAPIFailure timedOut(502, QStringLiteral("generation_failed"), tookTooLong);
    const std::vector<Case> cases = {
        {"done", "Dear Dana", QStringLiteral("Dear Dana")},
        {"Done", "Dear Dana", timedOut},
        {"done", "", timedOut},
        {"processing", "Dear Dana", timedOut},
        {"failed", "Dear Dana", ActionAPIFailure(502, QStringLiteral("generation_failed"), couldNotWrite)},
    };
    // Every case has its own id, asset-row-1 to asset-row-5, so no case can be answered by a row
    // left from the one before.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        const std::string id = "asset-row-" + std::to_string(++index);
        // The row goes straight into the log, which allows pairs of status and content that asking
        // for a draft would not give, such as "processing" with a text.
        log().upsert(user, "Asset", {{"id", id}, {"assetType", "email"}, {"title", "Draft"}, {"content", c.content},
            {"processingStatus", c.status}, {"createdAt", "2025-01-01T00:00:00.000Z"},
            {"updatedAt", "2025-01-01T00:00:00.000Z"}, {"isFavorite", "false"}});
        EXPECT_EQ(waitFor(QString::fromStdString(id), QString::fromLatin1(c.status)), c.expected);
    }
    // With no row at all the wait does not fail early: it runs until its time is up, like an
    // unfinished draft.
    EXPECT_EQ(waitFor(QStringLiteral("asset-missing")), Ending(timedOut));
}

TEST_F(EmailDraftWaitTest, WithoutADatabaseTheWaitCannotReachTheServer)
{
    manager->stopAll();
    // The failure comes before the first sleep, which the zero poll count below confirms.
    EXPECT_EQ(waitFor(QStringLiteral("asset-any")), Ending(ActionAPIFailure::network()));
    EXPECT_FALSE(follows(QStringLiteral("asset-any")));
    EXPECT_EQ(polls, 0);
}

TEST_F(EmailDraftWaitTest, CancellingTheWaitStopsTheRowsSync)
{
    std::stop_source stop;
    // The hook runs inside the first sleep, so the row is shown to be followed before the stop is
    // requested.
    onPoll = [&] {
        EXPECT_TRUE(follows(QStringLiteral("asset-never")));
        stop.request_stop();
    };
    const EmailDraftWait wait(*manager, options());
    // This test skips waitFor, which would turn the exception into an ActionAPIFailure. The inner
    // catch checks the code, then throws again for EXPECT_THROW to see the type.
    EXPECT_THROW(
        {
            try {
                runTask(wait.waitForEmailDraft(QStringLiteral("asset-never"), stop.get_token()));
            } catch (const URLError& error) {
                EXPECT_EQ(error.code(), URLError::Code::cancelled);
                throw;
            }
        },
        URLError);
    EXPECT_FALSE(follows(QStringLiteral("asset-never")));
    EXPECT_EQ(polls, 1);
}

} // namespace
} // namespace keldra
