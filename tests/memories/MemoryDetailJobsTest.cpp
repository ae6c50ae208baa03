// Summaries, transcript rebuilds and deletion of a memory against the stand-in, followed through the
// memory's row as the real detail sync writes it.

#include "memories/MemoryDetailViewModel.h"

#include "actions/PotentialActionsModel.h"
#include "api/APIClient.h"
#include "api/APITransport.h"
#include "support/ManualSleep.h"
#include "support/ScriptedReply.h"
#include "storage/TranscriptRecord.h"
#include "sync/DetailShapeSubscribing.h"
#include "sync/ShapeSyncFixture.h"
#include "sync/ShapeSyncManager.h"

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

// Upper bound for waits that go through the sync. Waits on changes made directly in the local
// database use the default of waitUntil.
constexpr auto syncLimit = std::chrono::seconds(30);

class MemoryDetailJobsTest : public test::ShapeSyncFixture {
protected:
    // The demo rows are seeded and the manager gets its database before a test can load a model,
    // which subscribes through that manager.
    MemoryDetailJobsTest()
    {
        server->seedDemoShapes(user);
        manager->setDatabase(database, builder, tokens);
    }

    // Syncs are told to stop and then waited for, because the members and the fixture's database
    // are destroyed right after this body.
    ~MemoryDetailJobsTest() override
    {
        manager->stopAll();
        manager->waitForStoppedSyncs();
    }

    // A model of the memory whose detail-ready timer never ends, so that only the sync ends a load.
    std::shared_ptr<MemoryDetailViewModel> modelOf(const char* memoryId)
    {
        auto model = std::make_shared<MemoryDetailViewModel>(QString::fromLatin1(memoryId), client, false, clock);
        // The sleeper takes just a duration, so the stop token is dropped here. The lambda holds
        // the fixture, so a model must not outlive its test.
        model->setSleep([this](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
        model->setDatabase(database);
        model->setShapeSyncManager(DetailShapeSubscribing::over(*manager));
        return model;
    }

    // Runs a load to its end, so the caller starts with the detail in place. A missing detail is
    // reported with EXPECT, since ASSERT cannot be used in a function that returns a value.
    std::shared_ptr<MemoryDetailViewModel> loaded(const char* memoryId)
    {
        auto model = modelOf(memoryId);
        runTask(model->load(), syncLimit);
        EXPECT_TRUE(model->detail());
        return model;
    }

    // As sync writes the row: one transaction that replaces it.
    void writeRow(const char* id, const char* status)
    {
        TranscriptRecord row;
        row.id = QString::fromLatin1(id);
        row.name = QStringLiteral("Planning sync");
        row.processingStatus = QString::fromLatin1(status);
        row.createdAt = row.updatedAt = QStringLiteral("2025-01-03T10:00:00.000Z");
        database->dbQueue()->write([&](SQLite::Database& db) {
            // Deleting first lets the insert work whether or not a row with this id exists. Both
            // run in one write, so readers do not see the memory missing in between.
            SQLite::Statement remove(db, "DELETE FROM transcript WHERE id = ?");
            remove.bind(1, id);
            remove.exec();
            row.insert(db);
        });
    }

    // The stand-in's job has reached the local row.
    bool jobStartedLocally()
    {
        // Tests call this before finishJobs so that the row shows "pending" before it shows an
        // end. The model does not accept an end state that was already there when the job was
        // requested.
        return waitUntil([&] {
            return localColumn(QStringLiteral("transcript"), QStringLiteral("processingStatus"))[QStringLiteral("mem-demo-1")]
                   == QStringLiteral("pending");
        }, syncLimit);
    }

    // Gives the body of the latest matching request, or a null JSON value when there was none, so
    // a comparison fails in place of calling back() on an empty list.
    nlohmann::json lastBody(const std::string& method, const std::string& path)
    {
        const auto sent = server->requests(method, path);
        return sent.empty() ? nlohmann::json() : nlohmann::json::parse(sent.back().body);
    }

    test::ManualSleep time;
    // The sleep given to the manager returns at once, so pauses inside the sync cost no test time.
    // This is separate from the manual sleep that the models use.
    std::unique_ptr<ShapeSyncManager> manager = std::make_unique<ShapeSyncManager>(ShapeSyncManager::Options{
        &clock, [](std::chrono::milliseconds, std::stop_token) -> QCoro::Task<void> { co_return; }, &monitor});
    // The client's initialiser uses the transport, so the transport must be declared first.
    std::shared_ptr<APITransport> transport = std::make_shared<APITransport>(builder, tokens);
    std::shared_ptr<APIClient> client = std::make_shared<APIClient>(transport, builder);
};

const std::string summarizePath = "/api/private/mobile/memories/mem-demo-1/summarize";
const std::string retranscribePath = "/api/private/mobile/memories/mem-demo-1/retranscribe";

TEST_F(MemoryDetailJobsTest, ASummaryIsFollowedToItsEndAndBringsTheNewPacksFields)
{
    const auto model = loaded("mem-demo-1");
    runTask(model->reloadPotentialActions());
    ASSERT_TRUE(model->potentialActions()->loaded().has_value());
    // This is the item from before the job. It is checked so that the later wait for a different
    // text proves a replacement.
    EXPECT_EQ(model->potentialActions()->items().at(0).taskId, QStringLiteral("task-demo-1"));

    const CaptureSelection standup(QStringLiteral("standup"), std::nullopt);
    model->setPendingSelection(standup);
    model->setSelection(standup);

    runTask(model->summarize());
    // The choice made above is sent as the capture type, with empty inputs because the selection
    // has none.
    EXPECT_EQ(lastBody("POST", summarizePath),
              nlohmann::json::parse(R"({"captureType":"standup","captureInputs":{},"force":true})"));
    // The call returns once the request is answered. The flag stays set until the job's end
    // arrives through the row.
    EXPECT_TRUE(model->isSummarizing());
    ASSERT_TRUE(jobStartedLocally());
    // The local row is already pending, but the model learns of it through its own observation, so
    // this needs another wait.
    ASSERT_TRUE(waitUntil([&] { return model->summaryInProgressFromSync(); }));
    EXPECT_FALSE(model->summaryStaleness()) << "no staleness while the summary is written";

    server->finishJobs();
    ASSERT_TRUE(waitUntil([&] { return !model->isSummarizing(); }, syncLimit));
    EXPECT_FALSE(model->summarizeError());
    // The new fields may arrive later than the end of the job, so they get their own wait. Updates
    // and blockers are the fields of the standup summary that was asked for.
    ASSERT_TRUE(waitUntil([&] {
        const auto& fields = model->detail()->summary.templateFields;
        return fields && fields->contains(QStringLiteral("updates")) && fields->contains(QStringLiteral("blockers"));
    }, syncLimit));
    // The list the finished summary brings replaces the stand-in items.
    EXPECT_TRUE(waitUntil([&] {
        const auto items = model->potentialActions()->items();
        return model->potentialActions()->loaded() && !items.empty()
               && items[0].text == QStringLiteral("Send the summary to everyone");
    }, syncLimit));
    EXPECT_FALSE(model->summaryStaleness());

    // Choosing another type afterwards makes the summary stale; a text note has none.
    for (const auto& [type, stale] : {std::pair{"meeting-notes", true}, std::pair{"text-note", false}}) {
        const CaptureSelection chosen(QString::fromLatin1(type), std::nullopt);
        model->setPendingSelection(chosen);
        model->setSelection(chosen);
        EXPECT_EQ(model->summaryStaleness().has_value(), stale) << type;
    }
}

// A load, also the Retry of a failed one, reads the memory alone: its screen reads the potential
// actions alongside.
TEST_F(MemoryDetailJobsTest, ALoadReadsNoPotentialActions)
{
    const std::string path = "/api/private/mobile/memories/mem-demo-1/potential-actions";
    const auto model = loaded("mem-demo-1");
    runTask(model->load(), syncLimit);
    runTask(model->reloadPotentialActions());
    // Two loads and one explicit reload must add up to one request. It would be three if a load
    // read the actions too.
    EXPECT_EQ(server->requests("GET", path).size(), 1u);
}

TEST_F(MemoryDetailJobsTest, AFailedSummaryShowsTheJobsErrorAndAFailedRequestTheServersWords)
{
    const auto model = loaded("mem-demo-1");
    // The failure has to be set up before summarize starts the job it applies to.
    server->failNextJob("mem-demo-1", "The audio was silent.");
    runTask(model->summarize());
    ASSERT_TRUE(jobStartedLocally());
    server->finishJobs();
    ASSERT_TRUE(waitUntil([&] { return !model->isSummarizing(); }, syncLimit));
    EXPECT_EQ(model->summarizeError(), QStringLiteral("The audio was silent."));

    // Here the request itself is refused, so no job exists to follow. The flag is down as soon as
    // the call returns, and no wait is needed.
    server->failNext("POST", summarizePath, test::scriptedReply(503, R"({"message":"Summaries are paused."})"));
    runTask(model->summarize());
    EXPECT_FALSE(model->isSummarizing());
    EXPECT_EQ(model->summarizeError(), QStringLiteral("Summaries are paused."));
}

TEST_F(MemoryDetailJobsTest, AnEditedTranscriptIsRebuiltOnlyOnceConfirmed)
{
    const auto model = loaded("mem-demo-1");
    // The confirmation depends on the memory having an edited transcript, so the seeded data is
    // checked first.
    ASSERT_TRUE(model->presentedHeavyKeys().contains(QStringLiteral("editedOutput")));
    // The unconfirmed call does send a request, with overwriteEdits false. The outcome is a
    // question to the user: no error is set and no job is marked as running.
    runTask(model->retranscribe(false));
    EXPECT_TRUE(model->retranscribeNeedsConfirmation());
    EXPECT_FALSE(model->retranscribeError());
    EXPECT_FALSE(model->isRetranscribing());
    EXPECT_EQ(lastBody("POST", retranscribePath), nlohmann::json::parse(R"({"overwriteEdits":false})"));

    // Confirming repeats the request with overwriteEdits true and clears the question.
    runTask(model->retranscribe(true));
    EXPECT_FALSE(model->retranscribeNeedsConfirmation());
    EXPECT_EQ(lastBody("POST", retranscribePath), nlohmann::json::parse(R"({"overwriteEdits":true})"));
    EXPECT_TRUE(model->isRetranscribing());
    ASSERT_TRUE(jobStartedLocally());
    server->finishJobs();
    ASSERT_TRUE(waitUntil([&] { return !model->isRetranscribing(); }, syncLimit));
    EXPECT_FALSE(model->retranscribeError());
    EXPECT_FALSE(model->retranscribeNotice()) << "the stand-in re-attributes speakers";
    // The rebuild drops the edits: the row without them still replaces the edited transcript shown.
    EXPECT_TRUE(waitUntil([&] { return !model->presentedHeavyKeys().contains(QStringLiteral("editedOutput")); },
                          syncLimit));
}

TEST_F(MemoryDetailJobsTest, ARebuildThatStartsNoSummaryEndsAtOnceWithItsNotice)
{
    const auto model = loaded("mem-demo-1");
    // Each reply is a success that starts no summary. With reattributed false the reason picks the
    // notice, and a missing reason gives the general one. The last reply leaves reattributed out,
    // and then there is no notice.
    const std::pair<const char*, const char*> replies[] = {
        {R"({"ok":true,"reattributed":false,"reason":"system-never-active","summaryStarted":false})",
         "This recording has no system audio to tell speakers apart, so the transcript was left as it was."},
        {R"({"ok":true,"reattributed":false,"reason":"no-sidecar","summaryStarted":false})",
         "This recording has no saved audio levels, so only the summary was refreshed."},
        {R"({"ok":true,"reattributed":false,"summaryStarted":false})",
         "The transcript could not be rebuilt from this recording, so only the summary was refreshed."},
        {R"({"ok":true,"summaryStarted":false})", nullptr},
    };
    for (const auto& [reply, notice] : replies) {
        // The scripted reply takes the place of the server's own answer for the next request, here
        // with status 200, so it is not limited to failures.
        server->failNext("POST", retranscribePath, test::scriptedReply(200, reply));
        runTask(model->retranscribe(true));
        EXPECT_FALSE(model->isRetranscribing()) << reply;
        EXPECT_EQ(model->retranscribeNotice(), notice ? std::optional(QString::fromUtf8(notice)) : std::nullopt) << reply;
    }
    // An observer is made only when there is a job to follow, and none of the four replies started
    // one.
    EXPECT_FALSE(model->retranscribeObserver()) << "nothing was followed";

    server->failNext("POST", retranscribePath, test::scriptedReply(500, R"({"message":"Busy"})"));
    runTask(model->retranscribe(true));
    // This text carries the status in front of the server's message, unlike the refused summary
    // above, which shows the message alone.
    EXPECT_EQ(model->retranscribeError(), QStringLiteral("Server error (500): Busy"));
}

// The row still says the last job ended when the request returns: that end is not this job's.
TEST_F(MemoryDetailJobsTest, TheRowsOldEndDoesNotEndANewJob)
{
    // Wraps the start, the flag and the observer of a job so that summary and rebuild go through
    // the same steps.
    struct Job {
        const char* name;
        std::function<QCoro::Task<void>(MemoryDetailViewModel&)> start;
        std::function<bool(const MemoryDetailViewModel&)> running;
        std::function<ProcessingStatusObserver*(const MemoryDetailViewModel&)> observer;
    };
    const Job jobs[] = {
        {"summary", [](MemoryDetailViewModel& m) { return m.summarize(); },
         [](const MemoryDetailViewModel& m) { return m.isSummarizing(); },
         [](const MemoryDetailViewModel& m) { return m.statusObserver(); }},
        {"rebuild", [](MemoryDetailViewModel& m) { return m.retranscribe(true); },
         [](const MemoryDetailViewModel& m) { return m.isRetranscribing(); },
         [](const MemoryDetailViewModel& m) { return m.retranscribeObserver(); }},
    };
    for (const Job& job : jobs) {
        // Only this test writes the local row: no sync runs.
        writeRow("mem-demo-1", "done");
        // The model is not loaded, so it does not subscribe to a sync that could overwrite the
        // rows written here.
        const auto model = modelOf("mem-demo-1");
        runTask(job.start(*model));
        ASSERT_TRUE(job.observer(*model)) << job.name;
        // Waits until the observer has seen the old "done". Without this the next check could pass
        // simply because the row had not been read yet.
        ASSERT_TRUE(waitUntil([&] { return job.observer(*model)->trackedStates().size() == 1; })) << job.name;
        EXPECT_TRUE(job.running(*model)) << job.name;

        writeRow("mem-demo-1", "pending");
        // The observer must have seen "pending" before "done" is written again. Two quick writes
        // could otherwise be seen as one, and the row would seem never to have left its old end.
        ASSERT_TRUE(waitUntil([&] {
            return job.observer(*model)->trackedStates().begin()->second.status == QStringLiteral("pending");
        })) << job.name;
        writeRow("mem-demo-1", "done");
        EXPECT_TRUE(waitUntil([&] { return !job.running(*model); })) << job.name;
    }
}

TEST_F(MemoryDetailJobsTest, ASummaryStartedDuringARebuildLeavesTheRebuildFollowed)
{
    const auto model = loaded("mem-demo-1");
    runTask(model->retranscribe(true));
    ASSERT_TRUE(jobStartedLocally());
    runTask(model->summarize());
    // The two jobs have separate flags and observers, so starting the summary must not replace
    // what follows the rebuild.
    EXPECT_TRUE(model->isRetranscribing());
    EXPECT_TRUE(model->isSummarizing());

    server->finishJobs();
    EXPECT_TRUE(waitUntil([&] { return !model->isSummarizing() && !model->isRetranscribing(); }, syncLimit));

    // Cancelling one job leaves the other followed.
    runTask(model->retranscribe(true));
    ASSERT_TRUE(jobStartedLocally());
    runTask(model->summarize());
    // Cancelling clears the summary's flag at once, while the rebuild still ends through the row
    // after finishJobs.
    model->cancelSummarize();
    EXPECT_FALSE(model->isSummarizing());
    server->finishJobs();
    EXPECT_TRUE(waitUntil([&] { return !model->isRetranscribing(); }, syncLimit));
}

TEST_F(MemoryDetailJobsTest, DeletingAMemory)
{
    const std::string deletePath = "/api/private/adapter/transcript/mem-demo-1";
    struct Case {
        const char* name;
        std::optional<int> status;
        bool deleted;
        bool rowKept;
    };
    // No sync runs: the local row changes only through the model.
    for (const Case& c : {Case{"refused", 500, false, true}, Case{"unknown to the backend", 404, true, false},
                          Case{"accepted", std::nullopt, true, true}}) {
        // The row is written anew for each case because a successful delete removes it.
        writeRow("mem-demo-1", "completed");
        const auto model = modelOf("mem-demo-1");
        if (c.status)
            server->failNext("PATCH", deletePath, test::scriptedReply(*c.status, R"({"message":"No"})"));
        runTask(model->deleteMemory());
        EXPECT_EQ(model->isDeleted(), c.deleted) << c.name;
        EXPECT_EQ(model->error().has_value(), !c.deleted) << c.name;
        EXPECT_EQ(localColumn(QStringLiteral("transcript"), QStringLiteral("id")).contains(QStringLiteral("mem-demo-1")),
                  c.rowKept)
            << c.name;
    }
    // The body is that of the last, accepted case. Deletion is sent as a change that sets
    // deletedAt, not as a DELETE request.
    EXPECT_TRUE(lastBody("PATCH", deletePath)["fields"]["deletedAt"].is_string());
}

TEST_F(MemoryDetailJobsTest, ATranscriptTooShortIsRefusedBeforeAnyRequest)
{
    const auto model = modelOf("mem-demo-1");
    TranscriptRecord row;
    row.id = QStringLiteral("mem-demo-1");
    row.createdAt = row.updatedAt = QStringLiteral("2025-01-03T10:00:00.000Z");
    // 139 characters are refused and 140 are enough, which fixes the limit. A length of 0 is not
    // treated as too short: the request is still sent.
    for (const int length : {139, 140, 0}) {
        row.output = QStringLiteral(R"([{"speaker":"mic","startSeconds":0,"endSeconds":1,"text":"%1"}])")
                         .arg(QString(length, QLatin1Char('a')));
        // Passing the model's current load generation makes the row count as part of the present
        // load, so summarize sees its text.
        model->applyRowIfNeeded(row, model->loadGeneration());
        server->clearRequests();
        runTask(model->summarize());
        const bool refused = length == 139;
        EXPECT_EQ(server->requests("POST", summarizePath).empty(), refused) << length;
        // Since 140 follows 139, this also checks that a new attempt does not keep the old refusal
        // message.
        EXPECT_EQ(model->summarizeError() == QStringLiteral("This recording is too short to summarize."), refused)
            << length;
        // An accepted summary would otherwise still be running when the next length is tried.
        model->cancelSummarize();
    }
}

} // namespace
} // namespace keldra
