#include "tasks/TaskPlanViewModel.h"

#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "core/Detached.h"
#include "devserver/AssetShapeData.h"
#include "devserver/TaskPlanRows.h"
#include "FreshDatabase.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QCoroTimer>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using namespace std::chrono_literals;
using test::runTask;
using test::waitUntil;
using Field = EditablePlanHeader::Field;

// Rows are written to and looked up in the shape log under this user, so a different name here
// would make syncFromStandIn find nothing.
constexpr char planUser[] = "demo-user";
// Holds no header: the title comes from the row's own column and the other header texts from
// planContentJSON.
constexpr char planDataJSON[] = R"({"taskId":"t1","generatedAt":"g","actions":[{"id":"a1","type":"email","title":"Reply"},
    {"id":"a2","type":"brief","title":"Brief","isRecommended":true}]})";
constexpr char planContentJSON[] = R"({"context":"Ctx","importance":"Imp","costOfInaction":"Cost"})";

// Members are destroyed in reverse order of declaration, so the model goes before the clock that
// its pause function advances and before the backend and the fixture's hold on the database.
class TaskPlanViewModelTest : public ::testing::Test {
protected:
    // Wires the model but starts no load, so a test can still take away the client or database
    // first, as the sample plan test does.
    TaskPlanViewModelTest()
    {
        // Each pause lets the event loop run once and moves the test clock by its length.
        model->setSleep([this](std::chrono::milliseconds duration) -> QCoro::Task<void> {
            // The timer is started before it is awaited, because QCoro does not suspend on an
            // inactive one. A two-second pause costs one turn of the event loop and moves the
            // clock by two seconds.
            QTimer turn;
            turn.setSingleShot(true);
            turn.start(0);
            co_await turn;
            clock.advance(duration);
        });
        model->setClock(clock);
        model->setDatabase(database);
        model->setApiClient(backend.sharedClient());
    }

    // Runs one statement through the write queue of the database the model uses, so the model can
    // follow the change. Values are bound as text or NULL.
    void exec(const std::string& sql, const std::vector<std::optional<std::string>>& values = {})
    {
        database->dbQueue()->write([&](SQLite::Database& db) {
            SQLite::Statement statement(db, sql);
            for (std::size_t index = 0; index < values.size(); ++index) {
                // SQLite numbers parameters from 1, so values[0] fills the first placeholder. A
                // missing value is bound as NULL, which is not the same as empty text.
                if (values[index])
                    statement.bind(int(index + 1), *values[index]);
                else
                    statement.bind(int(index + 1));
            }
            statement.exec();
        });
    }

    // The date matters when a task has several plan rows: the model takes the newer one, so p2 of
    // 2026-05-01 replaces p1 of 2026-01-01.
    void insertPlanRow(const char* id, const char* taskId, const std::string& data, const char* updatedAt = "2026-01-01")
    {
        // Title, summary and createdAt are literals, so the five values must follow the order of
        // the placeholders: id, content, data, updatedAt, taskId.
        exec("INSERT INTO asset (id, assetType, title, summary, content, data, createdAt, updatedAt, taskId) "
             "VALUES (?, 'taskplan', 'Plan title', 'Sum', ?, ?, 'c', ?, ?)",
             {id, planContentJSON, data, updatedAt, taskId});
    }

    // What shape sync would bring: the stand-in's rows of the task and its plan, copied.
    void syncFromStandIn(const std::string& taskId)
    {
        const auto task = devserver::liveShapeRow(backend.server().shapeLog(), planUser, "Task", taskId,
                                                  {"id", "processingStatus", "progress"});
        // This is an update, so addTask must have made the local row first; otherwise no row
        // matches and the status is lost.
        if (task)
            exec("UPDATE task SET processingStatus = ?, progress = ? WHERE id = ?",
                 {task->at("processingStatus"), task->at("progress"), taskId});
        const auto plan = devserver::liveShapeRow(backend.server().shapeLog(), planUser, "Asset", "plan-" + taskId,
                                                  {"id", "title", "summary", "content", "data", "detailVersion"});
        // Before the run has written its plan there is no row and just the task's progress is
        // copied. OR REPLACE lets a later sync overwrite the plan it brought earlier.
        if (plan)
            exec("INSERT OR REPLACE INTO asset (id, assetType, title, summary, content, data, detailVersion, createdAt, "
                 "updatedAt, taskId) VALUES (?, 'taskplan', ?, ?, ?, ?, ?, 'c', 'u', ?)",
                 {plan->at("id"), plan->at("title"), plan->at("summary"), plan->at("content"), plan->at("data"),
                  plan->at("detailVersion"), taskId});
    }

    // Moves the stand-in's run on by that many steps, once it has taken the trigger (its request is
    // logged before the run starts).
    void advanceRun(int steps)
    {
        // The wait itself takes the first step: it retries until a run was there to move. The flag
        // keeps a further check of the condition from stepping again.
        bool moved = false;
        ASSERT_TRUE(waitUntil([&] { return moved || (moved = backend.server().advancePlanGenerations() > 0); }));
        // Counting starts at 1 because the wait has already made one step: advanceRun(4) is that
        // one plus three here.
        for (int step = 1; step < steps; ++step)
            backend.server().advancePlanGenerations();
    }

    // Puts the task on both sides: in the shape log for the backend, and in the local table for
    // syncFromStandIn to update.
    void addTask(const std::string& id, const char* name)
    {
        backend.server().shapeLog().upsert(planUser, "Task", {{"id", id}, {"name", name}, {"status", "todo"},
                                                          {"createdAt", "2026-01-01"}, {"updatedAt", "2026-01-01"}});
        exec("INSERT INTO task (id, name, createdAt, updatedAt) VALUES (?, ?, 'c', 'u')", {id, std::string(name)});
    }

    // Starts load() without waiting, so a test can act while it runs. The flag turns false once
    // load() has returned, which may be well before the plan exists.
    void startLoad()
    {
        loading = std::make_shared<bool>(true);
        detach([this, done = loading]() -> QCoro::Task<void> {
            co_await model->load();
            *done = false;
        }, QStringLiteral("test"));
    }

    std::shared_ptr<AppDatabase> database = test::freshTaskDatabase(QStringLiteral("plan-"));
    test::TestBackend backend;
    test::TestClock clock;
    // "thread-1" is what the generation request must carry as its threadId.
    std::unique_ptr<TaskPlanViewModel> model =
        std::make_unique<TaskPlanViewModel>("t1", "Offsite", false, QStringLiteral("thread-1"));
    std::shared_ptr<bool> loading;
};

TEST_F(TaskPlanViewModelTest, TheSyncedPlanRowLoadsFirstAndAnsweringQueriesFromIt)
{
    insertPlanRow("p1", "t1", planDataJSON);
    // Being sent outweighs the date: d-sent of March loses to d-new of February, which in turn
    // beats d-old of January.
    exec("INSERT INTO asset (id, assetType, title, createdAt, updatedAt, taskId, actionId, draftState) VALUES "
         "('d-sent', 'email', 'Sent', 'c', '2026-03-01T00:00:00Z', 't1', 'a1', 'sent'), "
         "('d-old', 'email', 'Old', 'c', '2026-01-01T00:00:00Z', 't1', 'a1', NULL), "
         "('d-new', 'email', 'New', 'c', '2026-02-01T00:00:00Z', 't1', 'a1', NULL)");
    runTask(model->load());
    ASSERT_TRUE(model->plan());
    EXPECT_EQ(model->plan()->header, (TaskPlanHeader{"Plan title", "Ctx", "Imp", "Cost"}));
    EXPECT_EQ(model->editable(), (EditablePlanHeader{"Ctx", "Imp", "Cost", {}}));
    // The local row was enough, so the backend was never asked for the plan.
    EXPECT_TRUE(backend.server().requests("GET", "/api/private/mobile/tasks/t1/plan").empty());

    // The documents may arrive after load() has returned, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return model->documents().size() == 3; }));
    EXPECT_EQ(model->document("a1")->id, "d-new") << "the newest live document, not the newer sent one";
    EXPECT_EQ(model->assetId("a1"), "d-new");
    // The plan data gives a2 no prompt, yet its instruction is not empty: it reads the same as the
    // action's title.
    EXPECT_EQ(model->effectivePrompt("a2")->prompt->instruction, "Brief");
    // Grouping keeps sent and older documents too; only document() narrows them down to one.
    EXPECT_EQ(model->documentsByAction().first.at("a1").size(), 3u);

    // Sync brings a newer row for the task: the plan follows it.
    insertPlanRow("p2", "t1", R"({"actions":[{"id":"z","title":"Newer"}]})", "2026-05-01");
    // The new action has no type and still counts. The plan can be read without a check here
    // because it was asserted above.
    ASSERT_TRUE(waitUntil([&] { return model->plan()->actions.size() == 1; }));
    EXPECT_EQ(model->planAssetId(), "p2");
}

TEST_F(TaskPlanViewModelTest, APlanIsGeneratedAndFollowedUntilItsRowArrives)
{
    addTask("t1", "Offsite");
    startLoad();
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", "/api/private/mobile/tasks/t1/plan").empty(); }));
    const auto trigger = backend.server().requests("POST", "/api/private/mobile/tasks/t1/plan").front();
    EXPECT_EQ(nlohmann::json::parse(trigger.body), nlohmann::json({{"threadId", "thread-1"}}));
    // load() finishes while the generation is still under way; following the rows goes on after
    // it.
    ASSERT_TRUE(waitUntil([&] { return !*loading; }));
    EXPECT_TRUE(model->isGenerating());
    EXPECT_FALSE(model->plan());

    advanceRun(1);
    syncFromStandIn("t1");
    ASSERT_TRUE(waitUntil([&] { return model->currentStep() == QStringLiteral("Reading the conversation"); }));
    EXPECT_EQ(model->currentStepMessage(), model->currentStep());

    // With the step above this makes four, the number after which the usual run has its plan row
    // ready.
    advanceRun(3);
    syncFromStandIn("t1");
    ASSERT_TRUE(waitUntil([&] { return model->plan().has_value(); }));
    EXPECT_FALSE(model->isGenerating());
    EXPECT_EQ(model->currentStep(), std::nullopt);
    EXPECT_EQ(model->plan()->actions.size(), 3u);
    EXPECT_EQ(model->plan()->header.title, "Offsite");
    EXPECT_EQ(model->editable().importance, "Everyone waits on it before the next step can start.");
    EXPECT_EQ(model->error(), std::nullopt);
}

TEST_F(TaskPlanViewModelTest, GenerationFailuresAreWorded)
{
    addTask("t1", "Offsite");
    // The script is chosen before the trigger, so that the run started by it plays this failure.
    backend.server().scriptPlanGeneration(devserver::PlanGenerations::Script::failedWithoutTranscript);
    runTask(model->generatePlan());
    EXPECT_TRUE(model->isGenerating());
    // generatePlan() can return before its request is logged, so the request is waited for and not
    // checked at once.
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", "/api/private/mobile/tasks/t1/plan").empty(); }));
    advanceRun(1);
    syncFromStandIn("t1");
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    // A missing transcript is reported through its own flag and leaves the general error empty.
    EXPECT_TRUE(model->noTranscript());
    EXPECT_EQ(model->error(), std::nullopt);

    // The row says the last run failed: Try Again says so at once.
    runTask(model->generatePlan());
    EXPECT_FALSE(model->isGenerating());
    // The second call clears the flag of the first, and the failure now shows as error text
    // instead.
    EXPECT_FALSE(model->noTranscript());
    EXPECT_EQ(model->error(), "Plan generation previously failed. Try again.");
}

TEST_F(TaskPlanViewModelTest, DoneBeforeThePlanRowIsWordedUntilTheRowArrives)
{
    addTask("t1", "Offsite");
    backend.server().scriptPlanGeneration(devserver::PlanGenerations::Script::doneBeforeRow);
    startLoad();
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", "/api/private/mobile/tasks/t1/plan").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return !*loading; }));
    // After four steps the task is done but has no plan row, so this sync brings only the task's
    // status. The fifth step below adds the row.
    advanceRun(4);
    syncFromStandIn("t1");
    ASSERT_TRUE(waitUntil([&] { return !model->isGenerating(); }));
    EXPECT_EQ(model->error(), "Plan completed but not yet available. Pull to refresh.");
    EXPECT_FALSE(model->plan());

    // No new load is asked for: the model must still be watching the rows after it has given up
    // waiting.
    advanceRun(1);
    syncFromStandIn("t1");
    ASSERT_TRUE(waitUntil([&] { return model->plan().has_value(); })) << "the late row still shows its plan";
}

TEST_F(TaskPlanViewModelTest, WithoutABackendTheSamplePlanIsShown)
{
    // The constructor has set both, so both are taken away to leave the model with no source at
    // all.
    model->setApiClient(nullptr);
    model->setDatabase(nullptr);
    runTask(model->load());
    ASSERT_TRUE(model->plan());
    EXPECT_EQ(model->plan()->taskId, "t1");
    EXPECT_EQ(model->plan()->header.title, "Offsite");
    ASSERT_EQ(model->plan()->actions.size(), 5u);
    EXPECT_EQ(model->plan()->actions[0].isRecommended, true);
    EXPECT_EQ(model->plan()->actions[1].isRecommended, false);
    // The time comes from the test clock, which is why it can be compared exactly.
    EXPECT_EQ(model->plan()->generatedAt, timestamp::formatInternetDateTime(clock.now()));
    EXPECT_FALSE(model->plan()->actionAssets);
    // Only the first 40 characters are compared, so the expected text stops in the middle of a
    // word.
    EXPECT_EQ(model->effectivePrompt("action-2")->rawPromptText->left(40), "Create a component boundary diagram show");
    EXPECT_FALSE(model->isGenerating());
}

TEST_F(TaskPlanViewModelTest, HeaderEditsStayPendingUntilTheServerCarriesThem)
{
    addTask("t1", "Offsite");
    backend.server().scriptPlanGeneration(devserver::PlanGenerations::Script::usual);
    runTask(model->generatePlan());
    ASSERT_TRUE(waitUntil([&] { return !backend.server().requests("POST", "/api/private/mobile/tasks/t1/plan").empty(); }));
    advanceRun(4);
    syncFromStandIn("t1");
    ASSERT_TRUE(waitUntil([&] { return model->plan().has_value(); }));

    // Three spaces trim to nothing, so the edit is dropped before a request is made.
    runTask(model->updateHeader(Field::context, "   "));
    EXPECT_TRUE(backend.server().requests("PATCH", "/api/private/mobile/tasks/t1/plan").empty()) << "an empty context is refused";

    // The outer white space goes before the text is kept and sent: "  Mine \n" becomes "Mine".
    runTask(model->updateHeader(Field::context, "  Mine \n"));
    EXPECT_EQ(model->editable().context, "Mine");
    EXPECT_TRUE(model->editable().pending.empty()) << "the answer carried the edit";
    EXPECT_EQ(model->plan()->header.context, "Mine");
    const auto patches = backend.server().requests("PATCH", "/api/private/mobile/tasks/t1/plan");
    ASSERT_EQ(patches.size(), 1u);
    // The request names just the edited field, so it does not send the other header texts back
    // along with it.
    EXPECT_EQ(nlohmann::json::parse(patches[0].body), nlohmann::json({{"header", {{"context", "Mine"}}}}));

    // A synced row that still has the old text does not undo a pending edit.
    model->setApiClient(nullptr);
    // Without a client the save fails, but the text stays in editable() and is marked as pending.
    runTask(model->updateHeader(Field::importance, "Urgent"));
    EXPECT_EQ(model->saveError(), "Couldn't save your change. It is kept here.");
    EXPECT_TRUE(model->editable().pending.contains(Field::importance));
    exec("UPDATE asset SET updatedAt = 'v2', content = ? WHERE id = 'plan-t1'", {std::string(planContentJSON)});
    // plan() shows what the row says while editable() shows what the user sees, so the two differ
    // here: "Imp" against "Urgent".
    ASSERT_TRUE(waitUntil([&] { return model->plan()->header.importance == "Imp"; }));
    EXPECT_EQ(model->editable().importance, "Urgent");
    // The context went from "Mine" back to "Ctx" because its edit was already confirmed and no
    // longer pending.
    EXPECT_EQ(model->editable().context, "Ctx") << "a field without an edit takes the server's text";

    model->setApiClient(backend.sharedClient());
    // Importance is the one field still pending, so a successful retry empties the set and clears
    // the message.
    runTask(model->retryPendingSaves());
    EXPECT_TRUE(model->editable().pending.empty());
    EXPECT_EQ(model->saveError(), std::nullopt);
}

TEST_F(TaskPlanViewModelTest, TheBackendsPlanIsTheTasksSyncedRowAndAHeaderEditReachesIt)
{
    addTask("t1", "Offsite");
    // The plan is put on the backend only. The local table has no row for it, so load() has to
    // ask, and finding one there means no generation is triggered.
    devserver::writePlanRow(backend.server().shapeLog(), planUser, nlohmann::ordered_json::parse(R"({"taskId":"t1",
        "generatedAt":"g","header":{"title":"Offsite","context":"Ctx","importance":"Imp"},
        "actions":[{"id":"a1","type":"email","title":"Reply"}],"stepEdits":{}})"));
    runTask(model->load());
    ASSERT_TRUE(model->plan()) << "read from the backend before the row synced";
    EXPECT_TRUE(backend.server().requests("POST", "/api/private/mobile/tasks/t1/plan").empty());
    runTask(model->updateHeader(Field::context, "Moved"));
    syncFromStandIn("t1");

    // A model that reads the synced row sees what the backend answered.
    TaskPlanViewModel other("t1", "Offsite", true, std::nullopt);
    // The second model is given the database and no client, so the edit has to reach it through
    // the synced row.
    other.setDatabase(database);
    runTask(other.load());
    ASSERT_TRUE(other.plan());
    // The plan's JSON has no cost of inaction, which reads as absent and not as empty text.
    EXPECT_EQ(other.plan()->header, (TaskPlanHeader{"Offsite", "Moved", "Imp", std::nullopt}));
    EXPECT_EQ(other.plan()->header, model->plan()->header);
    EXPECT_EQ(other.plan()->actions, model->plan()->actions);
}

// The model reads a 404 as "no plan yet" and starts writing one; anything else would be a failure.
TEST_F(TaskPlanViewModelTest, ATaskWithoutAPlanIsAnsweredNotFound)
{
    addTask("t1", "Offsite");
    // Holds the exception beyond the catch block so that its status can be checked afterwards.
    std::exception_ptr failure;
    try {
        // Asks the endpoint directly, without the model. The task exists, so the 404 is about its
        // plan.
        runTask(DocumentEndpoints(*backend.sharedClient()).taskPlan(QStringLiteral("t1")));
    } catch (...) {
        failure = std::current_exception();
    }
    EXPECT_TRUE(isServerStatus(failure, 404));
}

// Context is pending as "A", so the server's "old" is ignored while importance moves from "I" to
// "I2" and an absent cost reads as empty. The second merge brings "A" itself, which confirms the
// edit and empties the pending set, and "K" is taken over because that field had no edit.
TEST(EditablePlanHeaderTest, MergeKeepsPendingEditsUntilTheyMatch)
{
    EditablePlanHeader header{"A", "I", "", {Field::context}};
    header.merge(TaskPlanHeader{"T", "old", "I2", std::nullopt});
    EXPECT_EQ(header, (EditablePlanHeader{"A", "I2", "", {Field::context}}));
    header.merge(TaskPlanHeader{"T", "A", "I2", "K"});
    EXPECT_EQ(header, (EditablePlanHeader{"A", "I2", "K", {}}));
}

} // namespace
} // namespace keldra
