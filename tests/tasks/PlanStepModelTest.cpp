// A plan step's state, its saves and its write against the stand-in: edits reach the backend in
// the order they were made, and a write is followed through the asset's synced row.

#include "tasks/PlanStepModel.h"

#include "api/catalog/DocumentEndpoints.h"
#include "app/QuitFlush.h"
#include "codebase/CodebaseDesignCapability.h"
#include "core/Detached.h"
#include "devserver/AssetShapeData.h"
#include "storage/AppDatabase.h"
#include "storage/DraftJournal.h"
#include "tasks/LocalTaskPlan.h"
#include "tasks/PlanStepFixture.h"
#include "support/ManualSleep.h"
#include "support/RestartedJournal.h"
#include "tasks/views/ActionStepSurface.h"
#include "tasks/MiniPlanControl.h"

#include <QPointer>
#include <QTimer>
#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using test::briefInputs;
using test::waitUntil;

// A blank text falls through to the next source: "   " from the prompt gives way to "  Described
// \n", shown as "Described". The prompt's and the description's texts are trimmed, while the
// title, the last resort, is shown with its spaces.
TEST(PlanStepStateTest, TheShownInstructionFallsBackToTheDescriptionThenTheTitle)
{
    struct Case {
        std::optional<QString> promptInstruction;
        std::optional<QString> description;
        QString expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral(" From the prompt "), QStringLiteral("Described"), QStringLiteral("From the prompt")},
        {QStringLiteral("   "), QStringLiteral("  Described \n"), QStringLiteral("Described")},
        {std::nullopt, QStringLiteral(" \n "), QStringLiteral(" Title as it is ")},
    };
    for (const Case& c : cases) {
        PlanStepModel::Inputs inputs = briefInputs();
        inputs.action.title = QStringLiteral(" Title as it is ");
        inputs.action.description = c.description;
        TaskActionPrompt prompt;
        prompt.prompt = ActionPromptDetail{c.promptInstruction, std::nullopt, std::nullopt, std::nullopt};
        inputs.prompt = prompt;
        // Without dependencies the model has no client and no sync manager, so what it shows comes
        // from the inputs alone.
        PlanStepModel model(inputs, std::nullopt);
        EXPECT_EQ(model.displayedInstruction(), c.expected);
    }
}

// Two forms of the same text are kept apart: the field's text stays exactly as typed, and the
// lines are derived from it by trimming and dropping the empty ones. A prompt that arrives later
// with "Other" must not replace what the user typed.
TEST(PlanStepStateTest, RequirementsAreTheTrimmedNonEmptyLinesAndTheUsersOwnStay)
{
    PlanStepModel model(briefInputs(), std::nullopt);
    model.commitRequirements(QStringLiteral("First\n\n   Second  \n"));
    EXPECT_EQ(model.requirementLines(), (std::vector<QString>{QStringLiteral("First"), QStringLiteral("Second")}));
    TaskActionPrompt prompt;
    prompt.prompt = ActionPromptDetail{std::nullopt, std::nullopt, std::nullopt, std::vector<QString>{QStringLiteral("Other")}};
    model.seedRequirements(prompt);
    EXPECT_EQ(model.editedRequirements(), QStringLiteral("First\n\n   Second  \n"));
}

// A codebase host that writes every step from its code, whose runs move when the test says.
class ScriptedCodebase : public CodebaseDesignCapability {
public:
    QWidget* stepSection(const CodebaseStepContext&, QWidget*) override { return nullptr; }
    bool usesCodebase(const QString&) const override { return true; }
    QCoro::Task<CodebaseDraftStart> startDraft(CodebaseStepContext context) override
    {
        // Each start is recorded, so a test can see both that the host was asked and what the
        // model told it about the step.
        contexts.push_back(std::move(context));
        co_return start;
    }
    std::optional<CodebaseStepProgress> progress(const QString& stepKey) const override
    {
        // Answers for the one key the test has set, made of the task's id, a slash and the
        // action's id. For another step it returns nullopt, which reads as no run at all.
        return stepKey == key ? current : std::nullopt;
    }
    void whenStepsChange(QObject* context, std::function<void()> changed) override
    {
        // The context is held in a QPointer, which turns null when the object is destroyed;
        // report() relies on that to skip the callbacks of steps that have gone.
        watchers.emplace_back(context, std::move(changed));
    }
    QWidget* packetDocument(const QString&, const QString&, QWidget* classic) override { return classic; }

    void report(std::optional<CodebaseStepProgress> progress)
    {
        // The new state is stored before the watchers are called, because a callback gets no
        // argument and has to read the state back through progress().
        current = std::move(progress);
        for (const auto& [context, changed] : watchers) {
            if (context)
                changed();
        }
    }

    QString key = QStringLiteral("task-demo-1/act-demo-brief");
    CodebaseDraftStart start{CodebaseDraftStart::Started{QStringLiteral("draft-1")}};
    std::optional<CodebaseStepProgress> current;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> watchers;
    std::vector<CodebaseStepContext> contexts;
};

CodebaseStepProgress runProgress(bool running)
{
    // Leaves the outcome open: a caller that wants an ended run passes false and then sets the
    // finished asset, the failure or the stopped flag itself.
    CodebaseStepProgress progress;
    progress.summary = QStringLiteral("Codex is reading the code");
    progress.isRunning = running;
    return progress;
}

// A step shown while its run goes is writing; a finished run it did not start opens nothing.
TEST(PlanStepStateTest, AStepTakesUpItsCodebaseRunOnlyWhileItGoes)
{
    PlanStepModel::Inputs inputs = briefInputs();
    ScriptedCodebase running;
    running.current = runProgress(true);
    inputs.codebase = &running;
    PlanStepModel shown(inputs, std::nullopt);
    // The run is noticed in the constructor; load() has not been called here.
    EXPECT_TRUE(shown.isExecutingAction());
    ScriptedCodebase idle;
    inputs.codebase = &idle;
    PlanStepModel other(inputs, std::nullopt);
    // This model saw no run when it was built and started none, so the finished run reported next
    // is not its own, and "draft-9" must not become its draft.
    CodebaseStepProgress done = runProgress(false);
    done.finishedAssetID = QStringLiteral("draft-9");
    idle.report(done);
    EXPECT_FALSE(other.resolvedAssetId());
}

// The model tells a draft given by the host from one opened in the step. The host's "a1"
// disappears when the host withdraws it; after "a3" was opened over the host's "a2", withdrawing
// "a2" leaves "a3" in place.
TEST(PlanStepStateTest, TheHostsDraftIdIsFollowedButAnotherOpenedDraftStays)
{
    PlanStepModel::Inputs inputs = briefInputs();
    inputs.existingAssetId = QStringLiteral("a1");
    PlanStepModel model(inputs, std::nullopt);
    test::runTask(model.load());
    EXPECT_EQ(model.resolvedAssetId(), QStringLiteral("a1"));
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Open"));
    model.setExistingAssetId(std::nullopt);
    EXPECT_FALSE(model.resolvedAssetId()) << "the host's own draft went";
    model.setExistingAssetId(QStringLiteral("a2"));
    model.openDraft(QStringLiteral("a3"));
    model.setExistingAssetId(std::nullopt);
    EXPECT_EQ(model.resolvedAssetId(), QStringLiteral("a3"));
}

TEST(PlanStepStateTest, WithoutTheAccountTheStepIsWritableAndWritesNothing)
{
    // Declared before the model, so it is destroyed after it; the inputs carry only its address.
    MiniPlanControl control;
    PlanStepModel::Inputs inputs = briefInputs();
    inputs.control = &control;
    PlanStepModel model(inputs, std::nullopt);
    test::runTask(model.load());
    EXPECT_EQ(model.phase(), PlanStepModel::Phase::writes);
    EXPECT_FALSE(control.canWrite()) << "no stance yet";
    // Own words count as a stance just as a picked option does, so this text alone is enough to
    // enable writing.
    model.setStanceText(QStringLiteral("  Keep it short "));
    EXPECT_TRUE(control.canWrite());
    control.write();
    // The write ends by itself with no account: no error is shown, and the title stays "Write"
    // because no draft came of it.
    ASSERT_TRUE(waitUntil([&] { return !model.isExecutingAction(); }));
    EXPECT_FALSE(model.loadError());
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Write"));
}

// Whatever can't be read gives nullopt and no exception: text that is no JSON, a missing key, a
// step edit that is no object. One field of the wrong type, such as the number 3 as type, rejects
// the whole edit and not just that field.
TEST(PlanStepStateTest, StoredStepEditsComeFromTheTaskRowsStepEditOnly)
{
    EXPECT_FALSE(PlanStepModel::stepEditFromTaskData(QStringLiteral("not json")));
    EXPECT_FALSE(PlanStepModel::stepEditFromTaskData(QStringLiteral(R"({"other":1})")));
    EXPECT_FALSE(PlanStepModel::stepEditFromTaskData(QStringLiteral(R"({"stepEdit":"text"})")));
    EXPECT_FALSE(PlanStepModel::stepEditFromTaskData(QStringLiteral(R"({"stepEdit":{"type":3}})")));
    const auto edits = PlanStepModel::stepEditFromTaskData(QStringLiteral(R"({"stepEdit":{"stance":{"option":"Direct"}}})"));
    ASSERT_TRUE(edits);
    // A stance with an option alone leaves its text unset, which differs from an empty text.
    EXPECT_EQ(edits->stance, (StepStance{QStringLiteral("Direct"), std::nullopt}));
}

using PlanStepBackendTest = test::PlanStepFixture;

TEST_F(PlanStepBackendTest, EditsReachThePlanInTheOrderTheyWereMade)
{
    // The first save is slow; the second is sent only after it.
    server->failNext("PATCH", "/api/private/mobile/tasks/task-demo-1/plan", devserver::Fault{std::chrono::milliseconds(300)});
    PlanStepModel& model = loaded();
    // The options are there without a wait because loaded() returns only after the load has ended.
    ASSERT_EQ(model.stanceOptions().size(), 2u);
    EXPECT_EQ(model.resolvedDocumentType(), QStringLiteral("brief"));
    EXPECT_FALSE(model.investigationAllowed());
    model.commitInstruction(QStringLiteral("One page, with numbers"));
    model.commitRequirements(QStringLiteral("Spend\n Hiring "));
    model.pickStance(QStringLiteral("Direct"));
    model.pickStance(QStringLiteral("Direct"));
    ASSERT_TRUE(waitUntil([&] { return planPatches().size() >= 3; }));
    // The empty edit marks the end of the queue: saves are sent one after another, so once this
    // one is answered, all that was queued before it has reached the server. Three edits and this
    // one make four patches; a repeated "Direct" would make a fifth.
    test::runTask(model.saveStepEdits(PlanStepEdits{}));
    const auto patches = planPatches();
    ASSERT_GE(patches.size(), 3u);
    EXPECT_EQ(patches[0], R"({"steps":{"act-demo-brief":{"instruction":"One page, with numbers"}}})");
    EXPECT_EQ(patches[1], R"({"steps":{"act-demo-brief":{"requirements":["Spend","Hiring"]}}})");
    EXPECT_EQ(patches[2], R"({"steps":{"act-demo-brief":{"stance":{"option":"Direct"}}}})");
    EXPECT_EQ(patches.size(), 4u) << "the stance already saved is not sent again; the empty edit is";
    EXPECT_FALSE(model.stepSaveError());
}

// Own words are saved once, 0.8 seconds after the last key, however long the typing goes on:
// the journal keeps every key meanwhile.
TEST_F(PlanStepBackendTest, OwnWordsAreSavedOnceAPauseAfterTheLastKey)
{
    PlanStepModel& model = loaded();
    // Time moves only by advance() here, so the pause can be checked to the millisecond without
    // waiting.
    test::ManualSleep time;
    // loaded() sets the delay to zero; this test needs the real length back before the first key.
    model.setOwnWordsDelay(std::chrono::milliseconds(800));
    model.setOwnWordsPause([&time](std::chrono::milliseconds duration, std::stop_token) { return time.sleeper()(duration); });
    QString typed;
    // Each key comes 500 ms after the one before, inside the 800 ms pause, so each must start the
    // pause anew. 24 keys take 12 s, the last 500 ms of them already after the last key: 299 more
    // make 799 and save nothing, 1 more makes 800 and saves.
    for (int key = 0; key < 24; ++key) {
        typed += u'k';
        model.setStanceText(typed);
        time.advance(std::chrono::milliseconds(500));
    }
    time.advance(std::chrono::milliseconds(299));
    EXPECT_FALSE(model.savedStance().text) << "12 s of typing and 0.799 s of pause save nothing";
    time.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return planPatches().size() == 1; }));
    // A single patch carries all 24 letters, so no shorter text was sent on the way.
    EXPECT_EQ(planPatches().front(), R"({"steps":{"act-demo-brief":{"stance":{"text":")" + std::string(24, 'k') + R"("}}}})");
    // The pause set above refers to the local clock, while the model lives on in the fixture's
    // list after this test body ends. The timer's pause is put back before that clock goes.
    model.setOwnWordsPause(pauseOnTimer);
}

// Own words typed inside the pause when the program dies are in the journal: the step's next load
// shows them and sends them, and the entry goes once the backend took them.
TEST_F(PlanStepBackendTest, OwnWordsLeftUnsavedByACrashAreSentOnTheNextLoad)
{
    // Words are journaled per step, under the task's id and the action's id, so a later model of
    // the same step finds them by the same key.
    const QString key = DraftJournal::planStepWordsKey(QStringLiteral("task-demo-1/act-demo-brief"));
    PlanStepModel& typing = loaded();
    // With an hour's delay the pause can't end during the test, so the journal is the only place
    // the words can reach.
    typing.setOwnWordsDelay(std::chrono::hours(1));
    typing.setStanceText(QStringLiteral("Lead with the numbers "));
    // The journal is given time to finish its work before the model goes; otherwise the check on
    // disk below could run too early.
    ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
    // Plays the crash: the model is destroyed inside the pause, and this must not send the words.
    models.clear();
    EXPECT_TRUE(planPatches().empty());
    // Read through a second journal over the same folder, so that what counts is what a new start
    // would find on disk.
    ASSERT_TRUE(test::RestartedJournal(database->drafts()->folder()).read(key));

    // The first send after the reopening is refused, to show that the journal's entry goes on
    // success and not on the attempt.
    server->failNext("PATCH", "/api/private/mobile/tasks/task-demo-1/plan", devserver::Fault{{}, 500});
    PlanStepModel& reopened = loaded();
    EXPECT_EQ(reopened.stanceText(), QStringLiteral("Lead with the numbers "));
    ASSERT_TRUE(waitUntil([&] { return reopened.stepSaveError().has_value(); }));
    EXPECT_TRUE(database->drafts()->read(key)) << "a refused save keeps the entry";
    reopened.retrySave();
    // Both are awaited, since the cleared error and the removed entry need not come in the same
    // moment.
    ASSERT_TRUE(waitUntil([&] { return !reopened.stepSaveError() && !database->drafts()->read(key); }));
    // The field shows the trailing space as it was typed; the patch carries the trimmed text.
    EXPECT_EQ(planPatches().back(), R"({"steps":{"act-demo-brief":{"stance":{"text":"Lead with the numbers"}}}})");

    // The entry's removal has to be through before the step is loaded a third time, or the same
    // words could be taken up again.
    ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
    const std::size_t sent = planPatches().size();
    models.clear();
    loaded();
    EXPECT_EQ(planPatches().size(), sent) << "words the backend holds are not sent again";
}

// The local plan's row holds these words for the brief step, as the plan's synced row brings them.
void storeSavedOwnWords(AppDatabase& database, const std::string& words)
{
    // The row is written straight into the database, so the words count as saved while the
    // server's log holds no patch for them.
    database.dbQueue()->write([&words](SQLite::Database& db) {
        SQLite::Statement insert(db, "INSERT INTO asset (id, assetType, taskId, title, createdAt, updatedAt, data) "
                                     "VALUES ('plan-task-demo-1', 'taskplan', 'task-demo-1', 'Budget', '2026-01-01', "
                                     "'2026-01-01', ?)");
        // The nested pairs become objects, from "stepEdits" over the step's id and "stance" to
        // "text". Bound as a parameter, the JSON needs no quoting inside the SQL.
        insert.bind(1, nlohmann::json{{"stepEdits", {{"act-demo-brief", {{"stance", {{"text", words}}}}}}}}.dump());
        insert.exec();
    });
}

std::string stanceTextPatch(const std::string& words)
{
    // dump() writes no spaces, so the result can be compared as a string with a recorded request
    // body.
    return nlohmann::json{{"steps", {{"act-demo-brief", {{"stance", {{"text", words}}}}}}}}.dump();
}

// Own words replaced after a save, the program killed inside the pause: the next load of the step
// shows the new words and sends them. Killed while the field stood empty, on the way to new words,
// the step shows the saved words again and sends nothing: no empty text replaces what the backend
// holds.
TEST_F(PlanStepBackendTest, OwnWordsReplacedBeforeAKillComeBackAndNeverAsAnEmptyText)
{
    const QString saved = QStringLiteral("Lead with the numbers");
    const QString key = DraftJournal::planStepWordsKey(QStringLiteral("task-demo-1/act-demo-brief"));
    storeSavedOwnWords(*database, saved.toStdString());
    const std::string newWords = stanceTextPatch("Open with the quote");
    struct Case {
        const char* name;
        // The field's texts after the save; the program dies after the last.
        std::vector<QString> texts;
        QString shown;
        // The patches that the reopening alone must cause; the empty edit sent at the end of each
        // case is not among them.
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"typed over the selected words", {QStringLiteral("O"), QStringLiteral("Open with the quote")},
         QStringLiteral("Open with the quote"), {newWords}},
        {"emptied, then typed", {QString(), QStringLiteral("O"), QStringLiteral("Open with the quote")},
         QStringLiteral("Open with the quote"), {newWords}},
        {"emptied", {QString()}, saved, {}},
        {"left blank", {QStringLiteral(" \n")}, saved, {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        PlanStepModel& typing = loaded();
        // Each case starts from the stored words again, even after an earlier case sent new ones:
        // the local row is what the load reads.
        ASSERT_EQ(typing.stanceText(), saved);
        typing.setOwnWordsDelay(std::chrono::hours(1));
        for (const QString& text : row.texts)
            typing.setStanceText(text);
        ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
        models.clear();
        EXPECT_EQ(test::RestartedJournal(database->drafts()->folder()).read(key).has_value(), !row.sent.empty())
            << "an emptied field keeps nothing on disk for any later start to send";

        // The log runs on through all cases, so each looks only at what comes after this count.
        const std::size_t before = planPatches().size();
        PlanStepModel& reopened = loaded();
        EXPECT_EQ(reopened.stanceText(), row.shown);
        // An empty edit after the rest: once it is answered, every save before it is.
        test::runTask(reopened.saveStepEdits(PlanStepEdits{}));
        const std::vector<std::string> patches = planPatches();
        // Cuts out this case's own patches without the closing empty edit. The first case leaves
        // two patches, the resent words and the empty edit; in the second the count is therefore
        // 2, the log grows to 4, and the range holds the one at index 2. For "emptied" only the
        // empty edit is added, and the range is empty.
        const std::vector<std::string> sent(patches.begin() + std::ptrdiff_t(before), patches.end() - 1);
        EXPECT_EQ(sent, row.sent);
        ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
        EXPECT_FALSE(test::RestartedJournal(database->drafts()->folder()).read(key)) << "nothing is left to send";
        models.clear();
    }

    // Blank words an earlier writer left in the journal are dropped, not sent.
    database->drafts()->write(key, {QStringLiteral("  "), saved});
    const std::size_t before = planPatches().size();
    PlanStepModel& reopened = loaded();
    EXPECT_EQ(reopened.stanceText(), saved);
    // Again the empty edit closes the queue, so blank words, had they been sent, would already be
    // in the log and make the count one higher.
    test::runTask(reopened.saveStepEdits(PlanStepEdits{}));
    EXPECT_EQ(planPatches().size(), before + 1) << "the empty edit alone";
    EXPECT_FALSE(database->drafts()->read(key));
}

// Words kept from before a crash are in the field as soon as the step takes typing, though its
// stances are slow to come: a key typed then goes on from them, and no older words are sent.
TEST_F(PlanStepBackendTest, JournaledOwnWordsAreTakenUpBeforeTheStancesArrive)
{
    storeSavedOwnWords(*database, "Open with the quote");
    // The entry holds the unsaved words first, then the same saved words as the row above.
    database->drafts()->write(DraftJournal::planStepWordsKey(QStringLiteral("task-demo-1/act-demo-brief")),
                              {QStringLiteral("Lead with the date"), QStringLiteral("Open with the quote")});
    // Holds the answer about the stances back for longer than the test runs, so whatever is seen
    // below happened without it.
    server->failNext("POST", "/api/private/mobile/tasks/task-demo-1/operationalization/stances",
                     devserver::Fault{std::chrono::minutes(5)});
    // Built by hand because loaded() waits for the load to end, and this load is stuck on the
    // stances.
    models.push_back(std::make_unique<PlanStepModel>(briefInputs(), PlanStepModel::Dependencies{client, manager}));
    PlanStepModel& model = *models.back();
    model.setOwnWordsDelay(std::chrono::milliseconds(0));
    // The load runs on beside the test, tied to the model, so the test can look at the step
    // halfway through.
    detach(&model, [&model](Bound bound) { return bound(model.load()); }, QStringLiteral("test"));
    // This is the moment the load has come as far as asking for the stances; the journal's words
    // have to be in the field by now.
    ASSERT_TRUE(waitUntil([&] { return model.stanceLoading(); }));
    EXPECT_EQ(model.stanceText(), QStringLiteral("Lead with the date"));

    model.setStanceText(model.stanceText() + QStringLiteral(" now"));
    // With a delay of zero the words taken up are saved first and the longer text after them,
    // which makes exactly two patches.
    ASSERT_TRUE(waitUntil([&] { return !planPatches().empty() && planPatches().back() == stanceTextPatch("Lead with the date now"); }));
    EXPECT_EQ(planPatches().front(), stanceTextPatch("Lead with the date")) << "taken up, then typed on";
    EXPECT_EQ(planPatches().size(), 2u);
}

// Own words still inside their pause reach the plan before the step's write starts, and before
// the program ends.
TEST_F(PlanStepBackendTest, OwnWordsInsideTheirPauseAreSavedBeforeAWriteOrAQuit)
{
    const std::string write = "/api/private/mobile/assets/generate";
    PlanStepModel& writing = loaded();
    // The pause can't run out by itself, so a patch seen before the write must have been sent
    // because of the write.
    writing.setOwnWordsDelay(std::chrono::hours(1));
    writing.setStanceText(QStringLiteral(" Q"));
    writing.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", write) == 1; }));
    std::vector<std::string> order;
    // Keeps only the patches and the write from the log, in order of arrival; the load's other
    // requests would blur the comparison.
    for (const devserver::RecordedRequest& request : server->requests()) {
        if (request.path == write || request.method == "PATCH")
            order.push_back(request.method == "PATCH" ? request.body : request.path);
    }
    EXPECT_EQ(order, (std::vector<std::string>{stanceTextPatch("Q"), write}));
    // The first step goes before the second half starts, so the quit has only the second one's
    // words to save.
    models.clear();

    PlanStepModel& quitting = loaded();
    quitting.setOwnWordsDelay(std::chrono::hours(1));
    quitting.setStanceText(QStringLiteral("Quit now"));
    // The window and its steps go while the quit waits for the flushes.
    QTimer::singleShot(0, [this] { models.clear(); });
    // The timer above fires once the event loop turns, which can be while the words are still on
    // their way. Their save therefore must not depend on the model being alive, and it has to end
    // within the 20 seconds.
    EXPECT_TRUE(QuitFlush::shared().runAll(std::chrono::seconds(20)));
    // "Q" is from the first half of the test; the quit adds one patch and repeats none.
    EXPECT_EQ(planPatches(), (std::vector<std::string>{stanceTextPatch("Q"), stanceTextPatch("Quit now")}));
    ASSERT_TRUE(waitUntil([&] { return database->drafts()->isIdle(); }));
    EXPECT_FALSE(database->drafts()->read(DraftJournal::planStepWordsKey(QStringLiteral("task-demo-1/act-demo-brief"))))
        << "the backend holds the words";
}

// Opening the draft takes the step away: an edit made just before still reaches the plan, before
// the draft opens.
TEST_F(PlanStepBackendTest, AnEditMadeJustBeforeOpeningTheDraftIsSaved)
{
    PlanStepModel::Inputs inputs = briefInputs();
    // A step that already has a draft offers Open instead of Write as its primary action.
    inputs.existingAssetId = QStringLiteral("asset-demo-brief");
    std::vector<std::size_t> patchesAtOpen;
    inputs.onOpenDraft = [&](const QString&) {
        // Notes how many saves had arrived at the moment of opening. The step is cleared in a
        // later turn of the event loop, since this callback is called by the very model that would
        // be destroyed.
        patchesAtOpen.push_back(planPatches().size());
        // The host shows the draft in the step's place.
        QTimer::singleShot(0, [this] { models.clear(); });
    };
    models.push_back(std::make_unique<PlanStepModel>(inputs, PlanStepModel::Dependencies{client, manager}));
    PlanStepModel& model = *models.back();
    test::runTask(model.load());
    ASSERT_EQ(model.primaryTitle(), QStringLiteral("Open"));
    model.commitInstruction(QStringLiteral("Two pages"));
    model.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return !patchesAtOpen.empty(); }));
    // One entry of value 1 shows two things: the draft opened once, and the save had arrived
    // before it.
    EXPECT_EQ(patchesAtOpen, std::vector<std::size_t>{1u}) << "the draft opened before the edit was saved";
    // From here on the model reference is dangling, so the last check asks only the server.
    ASSERT_TRUE(waitUntil([&] { return models.empty(); }));
    EXPECT_EQ(planPatches(), std::vector<std::string>{R"({"steps":{"act-demo-brief":{"instruction":"Two pages"}}})"});
}

// Open pressed twice while the edit saves opens the draft once; a save that fails keeps the step,
// its edit and its Try Again.
TEST_F(PlanStepBackendTest, OpenWaitsOnceAndAFailedSaveKeepsTheStep)
{
    PlanStepModel::Inputs inputs = briefInputs();
    inputs.existingAssetId = QStringLiteral("asset-demo-brief");
    // Hides the fixture's list of the same name; a plain count is enough here.
    int opened = 0;
    inputs.onOpenDraft = [&](const QString&) { ++opened; };
    // loaded() would put its own callback in place of the counting one, so the model is built and
    // loaded by hand.
    models.push_back(std::make_unique<PlanStepModel>(inputs, PlanStepModel::Dependencies{client, manager}));
    PlanStepModel& model = *models.back();
    test::runTask(model.load());
    model.commitInstruction(QStringLiteral("Two pages"));
    model.performPrimaryAction();
    // Pressed while the first press still waits for the save; it must not queue a second opening.
    model.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return opened > 0; }));
    // Gives an opening that is already queued the chance to run, so that a second one would show
    // in the count.
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1);

    server->failNext("PATCH", "/api/private/mobile/tasks/task-demo-1/plan", devserver::Fault{{}, 500});
    // The second edit meets the refused save. Opening waits for a save that succeeds, so the count
    // stays at 1 and the error is what ends the wait.
    model.commitInstruction(QStringLiteral("Four pages"));
    model.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return model.stepSaveError().has_value(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(opened, 1) << "the failed edit stays with its step";
}

TEST_F(PlanStepBackendTest, AFailedSaveIsKeptAndRetried)
{
    PlanStepModel& model = loaded();
    server->failNext("PATCH", "/api/private/mobile/tasks/task-demo-1/plan", devserver::Fault{{}, 500});
    // A refused save does not make the task throw; it ends normally and leaves the failure in
    // stepSaveError().
    test::runTask(model.saveStepEdits(PlanStepEdits{std::nullopt, QStringLiteral("Kept"), std::nullopt, std::nullopt}));
    EXPECT_EQ(model.stepSaveError(), QStringLiteral("Couldn't save your change. It is kept here."));
    model.retrySave();
    ASSERT_TRUE(waitUntil([&] { return !model.stepSaveError(); }));
    // The retry sends the kept edit with the same body, without the caller passing it again.
    EXPECT_EQ(planPatches().back(), R"({"steps":{"act-demo-brief":{"instruction":"Kept"}}})");
}

TEST_F(PlanStepBackendTest, PickingThePlansOwnTypeBackSendsAnEmptyTypeThenNewStances)
{
    PlanStepModel& model = loaded();
    // Taken after the load, which has already asked for stances, so only requests caused by the
    // change of type count below.
    const std::size_t before = requestCount("POST", "/api/private/mobile/tasks/task-demo-1/operationalization/stances");
    model.chooseType(TaskActionType::brief);
    EXPECT_TRUE(planPatches().empty()) << "the effective type changes nothing";
    model.chooseType(TaskActionType::report);
    // The old options go in the same call that changes the type, since they were proposed for the
    // former type; the new ones arrive later.
    EXPECT_TRUE(model.stanceOptions().empty());
    model.chooseType(TaskActionType::brief);
    // Returning to the plan's own type leaves no choice of the user behind. The plan still has to
    // forget the "report" saved before, and the empty type in the second patch does that.
    EXPECT_FALSE(model.chosenType());
    ASSERT_TRUE(waitUntil([&] { return !model.stanceOptions().empty() && planPatches().size() == 2; }));
    EXPECT_EQ(planPatches()[0], R"({"steps":{"act-demo-brief":{"type":"report"}}})");
    EXPECT_EQ(planPatches()[1], R"({"steps":{"act-demo-brief":{"type":""}}})");
    EXPECT_GT(requestCount("POST", "/api/private/mobile/tasks/task-demo-1/operationalization/stances"), before);
}

TEST_F(PlanStepBackendTest, AWriteIsFollowedThroughItsRowToTheDraft)
{
    PlanStepModel& model = loaded();
    model.pickStance(QStringLiteral("Direct"));
    model.performPrimaryAction();
    // A second press while the write goes must not start another: one request is expected here and
    // one opened draft at the end.
    model.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/api/private/mobile/assets/generate") == 1; }));
    ASSERT_TRUE(model.writingAssetId());
    // The id goes out with the request, so the step knows which row to follow before the answer
    // comes. It is copied because writingAssetId() is empty once the write has ended.
    const QString assetId = *model.writingAssetId();
    const auto sent = nlohmann::json::parse(server->requests("POST", "/api/private/mobile/assets/generate")[0].body);
    EXPECT_EQ(sent["assetId"], assetId.toStdString());
    EXPECT_EQ(sent["actionType"], "brief");
    // No prompt was given, so the instruction is the action's description without its outer
    // spaces.
    EXPECT_EQ(sent["prompt"]["instruction"], "One page on spend against plan.");
    EXPECT_EQ(sent["model"], "gpt-6-sol") << "the chosen chat model, its default while none is stored";
    // The server's generation moves on only when told to, so each round of the wait pushes it one
    // step; the model learns of the end through the synced row.
    ASSERT_TRUE(waitUntil([&] {
        server->advanceGenerations();
        return !model.isExecutingAction();
    }, std::chrono::seconds(30)));
    EXPECT_EQ(model.resolvedAssetId(), assetId);
    EXPECT_EQ(opened, std::vector<QString>{assetId});
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Open"));
    EXPECT_FALSE(model.writingAssetId());
}

TEST_F(PlanStepBackendTest, AWriteThatFailsOnItsRowSaysWhyAndOpensNothing)
{
    PlanStepModel& model = loaded();
    // The request itself is accepted here; the failure arrives later, on the asset's row.
    server->scriptGeneration({devserver::GenerationFault::Kind::failedRow, "The writer stopped halfway.", "WRITER_FAILED"});
    model.performPrimaryAction();
    // The count keeps the wait from ending before the write has been sent at all.
    ASSERT_TRUE(waitUntil([&] {
        server->advanceGenerations();
        return requestCount("POST", "/api/private/mobile/assets/generate") == 1 && !model.isExecutingAction();
    }, std::chrono::seconds(30)));
    // The row's message is shown word for word; its code is not part of the text.
    EXPECT_EQ(model.loadError(), QStringLiteral("The writer stopped halfway."));
    EXPECT_TRUE(opened.empty());
    EXPECT_FALSE(model.writingAssetId());
}

TEST_F(PlanStepBackendTest, AStoppedWriteCanBeWrittenAgainAndAFailedStopSaysSo)
{
    PlanStepModel& model = loaded();
    model.performPrimaryAction();
    // Stopped once the backend has the asset: a stop sent before then is refused (another case).
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<QString> asset = model.writingAssetId();
        return asset && devserver::liveShapeRow(log(), user, "Asset", asset->toStdString()).has_value();
    }));
    // The path needs the asset's id, which exists only once the write has begun.
    const std::string cancel = "/api/private/mobile/assets/" + model.writingAssetId()->toStdString() + "/cancel";
    server->failNext("POST", cancel, devserver::Fault{{}, 500});
    model.stopWriting();
    ASSERT_TRUE(waitUntil([&] { return model.loadError().has_value(); }));
    EXPECT_EQ(model.loadError(), QStringLiteral("Keldra couldn't stop it. Try again."));
    // A refused stop changes nothing about the write: the step still follows its row, and Stop can
    // be pressed again.
    EXPECT_TRUE(model.isExecutingAction());
    model.stopWriting();
    ASSERT_TRUE(waitUntil([&] { return !model.isExecutingAction(); }, std::chrono::seconds(30)));
    // The stop is remembered as an outcome of its own, neither a draft nor a failure, and that is
    // what turns the title into "Write again".
    EXPECT_TRUE(model.wasStopped());
    EXPECT_EQ(model.primaryTitle(), QStringLiteral("Write again"));
    EXPECT_TRUE(opened.empty());
}

// Stop sends the cancel at the tap, even while the write's own request is still unanswered.
TEST_F(PlanStepBackendTest, AStopIsSentAtTheTapWhileTheWriteIsUnanswered)
{
    const std::string write = "/api/private/mobile/assets/generate";
    PlanStepModel& model = loaded();
    server->failNext("POST", write, devserver::Fault{std::chrono::minutes(2)});
    model.performPrimaryAction();
    // The id is set although the write has no answer yet; without it there would be no path to
    // send a cancel to.
    ASSERT_TRUE(waitUntil([&] { return model.writingAssetId().has_value(); }));
    const std::string cancel = "/api/private/mobile/assets/" + model.writingAssetId()->toStdString() + "/cancel";
    model.stopWriting();
    // The write is held for minutes: only a cancel sent at the tap arrives within the wait.
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", cancel) == 1; }));
    // Not yet known to the backend, the asset can't be stopped; the write goes on.
    ASSERT_TRUE(waitUntil([&] { return model.loadError().has_value(); }));
    EXPECT_EQ(model.loadError(), QStringLiteral("Keldra couldn't stop it. Try again."));
    EXPECT_TRUE(model.isExecutingAction());
}

TEST_F(PlanStepBackendTest, ARefusedWriteShowsTheBackendsWords)
{
    PlanStepModel& model = loaded();
    // Here the request itself is refused, so no row is left to follow: the step ends at once,
    // shows the message of the answer and drops the asset's id.
    server->scriptGeneration(devserver::GenerationFault{});
    model.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return !model.isExecutingAction(); }));
    EXPECT_EQ(model.loadError(), QStringLiteral("The writer is not available right now."));
    EXPECT_FALSE(model.writingAssetId());
}

TEST_F(PlanStepBackendTest, ASavedEditComesBackThroughTheSyncedPlanToTheNextStep)
{
    log().upsert(user, "Task", {{"id", "t9"}, {"name", "Offsite"}, {"status", "todo"}, {"createdAt", "2026-01-01"},
                                {"updatedAt", "2026-01-01"}});
    test::runTask(DocumentEndpoints(*client).generateTaskPlan(QStringLiteral("t9"), std::nullopt));
    // Reads the local database anew at each call, so the waits below see what the sync has written
    // in the meantime.
    const auto localPlan = [&] {
        return database->dbQueue()->read([](SQLite::Database& db) { return fetchLocalTaskPlan(db, QStringLiteral("t9")); });
    };
    // The asset list's columns of the plan row stand here for its long first sync; the plan itself
    // comes with the row's own sync, as the plan screen follows it.
    for (int step = 0; step < 4; ++step)
        server->advancePlanGenerations();
    // The row is inserted without its data, so the plan's steps can come only from the detail sync
    // started next.
    database->dbQueue()->write([](SQLite::Database& db) {
        db.exec("INSERT INTO asset (id, assetType, taskId, title, createdAt, updatedAt) VALUES "
                "('plan-t9', 'taskplan', 't9', 'Offsite', '2026-01-01', '2026-01-01')");
    });
    manager->startDetailSync(QStringLiteral("asset"), QStringLiteral("plan-t9"));
    ASSERT_TRUE(waitUntil([&] { return localPlan().has_value(); }, std::chrono::seconds(30)));

    PlanStepModel::Inputs inputs;
    inputs.taskId = QStringLiteral("t9");
    // The second action of the generated plan, the one saved under "step-2" below; at() throws if
    // the plan is shorter.
    inputs.action = localPlan()->actions.at(1);
    PlanStepModel& first = loaded(inputs);
    first.commitInstruction(QStringLiteral("Mine, in one page"));
    first.pickStance(QStringLiteral("Direct"));
    // Waiting for the stance is enough for both edits, since the instruction was sent before it.
    ASSERT_TRUE(waitUntil([&] {
        const auto plan = localPlan();
        return plan && plan->stepEdits && plan->stepEdits->contains(QStringLiteral("step-2"))
               && plan->stepEdits->at(QStringLiteral("step-2")).stance.has_value();
    }, std::chrono::seconds(30)));

    // The inputs carry no edits, so what this second model shows has come from the server through
    // the synced plan in the local database.
    PlanStepModel& next = loaded(inputs);
    EXPECT_EQ(next.displayedInstruction(), QStringLiteral("Mine, in one page"));
    EXPECT_EQ(next.pickedStance(), QStringLiteral("Direct"));
    EXPECT_EQ(next.savedStance(), (StepStance{QStringLiteral("Direct"), std::nullopt}));
}

TEST_F(PlanStepBackendTest, AStepInAnActionSurfaceFollowsItAndSavesAsTheTasksOwnStep)
{
    std::unique_ptr<PlanStepSurface> surface = ActionStepSurface::forPlanStep(
        client, manager, QStringLiteral("task-demo-1"), QStringLiteral("act-demo-email"), QStringLiteral("Reply to Dana"));
    PlanStepModel::Inputs inputs;
    inputs.taskId = QStringLiteral("task-demo-1");
    // An embedded step carries the task's id as its action's id, and its type is email, not the
    // brief of the seeded plan's step.
    inputs.action = {QStringLiteral("task-demo-1"), TaskActionType::email, QStringLiteral("Reply to Dana"), std::nullopt,
                     std::nullopt};
    inputs.mini = surface.get();
    MiniPlanControl control;
    inputs.control = &control;
    // The model is loaded before its surface on purpose: until the surface is ready the step is
    // still deciding, and it must catch up by itself afterwards.
    PlanStepModel& model = loaded(inputs);
    EXPECT_EQ(model.effectivePhase(), PlanStepModel::Phase::deciding) << "the surface has not loaded";
    test::runTask(surface->load());
    ASSERT_TRUE(waitUntil([&] { return !model.stanceOptions().empty(); }));
    EXPECT_EQ(model.effectivePhase(), PlanStepModel::Phase::writes);
    const auto stances = server->requests("POST", "/api/private/mobile/tasks/task-demo-1/operationalization/stances");
    ASSERT_FALSE(stances.empty());
    // The type in the request is the embedded action's own.
    EXPECT_EQ(stances.back().body, R"({"documentType":"email","regenerate":false})");
    EXPECT_FALSE(control.canWrite());
    model.pickStance(QStringLiteral("Direct"));
    EXPECT_TRUE(control.canWrite());
    ASSERT_TRUE(waitUntil([&] { return !server->requests("PATCH", "/api/private/mobile/tasks/task-demo-1/step").empty(); }));
    // The body is the bare edit. The path already names the task's one step, so there is no
    // "steps" object keyed by an action's id as in a plan's patch.
    EXPECT_EQ(server->requests("PATCH", "/api/private/mobile/tasks/task-demo-1/step").front().body,
              R"({"stance":{"option":"Direct"}})");
    EXPECT_TRUE(planPatches().empty()) << "an embedded step is no step of the plan";
}

// A failed proposal is asked for again only when the surface becomes ready anew, not on each of its
// changes.
TEST_F(PlanStepBackendTest, AnEmbeddedStepAsksForStancesAgainOnlyWhenItsSurfaceIsReadyAnew)
{
    const std::string stances = "/api/private/mobile/tasks/task-demo-1/operationalization/stances";
    std::unique_ptr<PlanStepSurface> surface = ActionStepSurface::forPlanStep(
        client, manager, QStringLiteral("task-demo-1"), QStringLiteral("act-demo-email"), QStringLiteral("Reply to Dana"));
    PlanStepModel::Inputs inputs;
    inputs.taskId = QStringLiteral("task-demo-1");
    inputs.action = {QStringLiteral("task-demo-1"), TaskActionType::email, QStringLiteral("Reply to Dana"), std::nullopt,
                     std::nullopt};
    inputs.mini = surface.get();
    PlanStepModel& model = loaded(inputs);
    // Set after the model's load but before the surface's, so the failure meets the first request
    // for stances, which waits for the surface.
    server->failNext("POST", stances, devserver::Fault{{}, 500});
    test::runTask(surface->load());
    // The count shows that the request went out, and the flag that its failure has been dealt
    // with; only then do the changes below test a step at rest.
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", stances) == 1 && !model.stanceLoading(); }));
    EXPECT_TRUE(model.stanceOptions().empty());
    // The surface is ready already, so these signals bring no new readiness and must not repeat
    // the failed request.
    for (int change = 0; change < 3; ++change)
        emit surface->changed();
    EXPECT_FALSE(model.stanceLoading()) << "asked again while the surface stayed ready";
    ASSERT_TRUE(waitUntil([&] { return !model.stanceLoading(); }));
    EXPECT_EQ(requestCount("POST", stances), 1u);

    // Loading the surface again makes it ready anew, which brings the second request; the fault
    // was used up by the first.
    test::runTask(surface->load());
    ASSERT_TRUE(waitUntil([&] { return !model.stanceOptions().empty(); }));
    EXPECT_EQ(requestCount("POST", stances), 2u);
}

TEST_F(PlanStepBackendTest, AStepGoneMidWriteStopsFollowingItsRow)
{
    PlanStepModel& model = loaded();
    model.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return model.writingAssetId().has_value(); }));
    // The same key the manager uses for the row's own sync, built from the table, its id column
    // and the asset's id.
    const QString key = ShapeSyncManager::detailShapeKey(QStringLiteral("asset"), QStringLiteral("id"), *model.writingAssetId());
    EXPECT_TRUE(manager->detailTasks().contains(key));
    // Checked right after without a wait: the model has to end the row's sync while it is being
    // destroyed, or the sync would go on with nobody to read it.
    models.clear();
    EXPECT_FALSE(manager->detailTasks().contains(key)) << "the row's sync ends with the step";
}

// The seeded launch plan's design step, which the backend allows to look at the code.
PlanStepModel::Inputs launchDesignInputs()
{
    PlanStepModel::Inputs inputs;
    // The task's id contains a slash itself, so the step's key in the codebase test has two:
    // "task-demo/launch/act-launch-design".
    inputs.taskId = QStringLiteral("task-demo/launch");
    inputs.action = {QStringLiteral("act-launch-design"), TaskActionType::design, QStringLiteral("Design the launch page"),
                     std::nullopt, std::nullopt};
    return inputs;
}

// A step written from its codebase stays writing through the run, then opens the draft, shows the
// failure or offers to write again; a start the host refuses shows why.
TEST_F(PlanStepBackendTest, AStepWrittenFromItsCodebaseFollowsTheRunToItsEnd)
{
    struct Case {
        const char* name;
        // Turns a run that is over into one that finished, failed or was stopped; the rest of the
        // case is what the step must show then.
        std::function<void(CodebaseStepProgress&)> end;
        std::optional<QString> opened;
        std::optional<QString> error;
        QString title;
    };
    const std::vector<Case> cases = {
        {"finished", [](CodebaseStepProgress& p) { p.finishedAssetID = QStringLiteral("draft-1"); },
         QStringLiteral("draft-1"), std::nullopt, QStringLiteral("Open")},
        {"failed", [](CodebaseStepProgress& p) { p.failure = QStringLiteral("Codex couldn't read the folder."); },
         std::nullopt, QStringLiteral("Codex couldn't read the folder."), QStringLiteral("Write")},
        {"stopped", [](CodebaseStepProgress& p) { p.wasStopped = true; }, std::nullopt, std::nullopt,
         QStringLiteral("Write again")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedCodebase codebase;
        codebase.key = QStringLiteral("task-demo/launch/act-launch-design");
        PlanStepModel::Inputs inputs = launchDesignInputs();
        inputs.codebase = &codebase;
        // The fixture's list still holds the draft opened by the case before.
        opened.clear();
        PlanStepModel& model = loaded(inputs);
        ASSERT_TRUE(model.investigationAllowed());
        model.pickStance(QStringLiteral("Direct"));
        model.performPrimaryAction();
        // The start is asynchronous; a recorded context is the sign that the host was asked.
        ASSERT_TRUE(waitUntil([&] { return !codebase.contexts.empty(); }));
        EXPECT_EQ(codebase.contexts[0].stanceOption, QStringLiteral("Direct"));
        EXPECT_EQ(codebase.contexts[0].kindName, QStringLiteral("design"));
        // The host has reported no progress yet, so here the started draft alone keeps the step
        // writing.
        EXPECT_TRUE(model.isExecutingAction()) << "Write stays away while the run goes";
        codebase.report(runProgress(true));
        EXPECT_TRUE(model.isExecutingAction());
        CodebaseStepProgress ended = runProgress(false);
        c.end(ended);
        codebase.report(ended);
        // No wait is needed, because report() calls the model's callback directly.
        EXPECT_FALSE(model.isExecutingAction());
        EXPECT_EQ(opened, c.opened ? std::vector<QString>{*c.opened} : std::vector<QString>{});
        EXPECT_EQ(model.loadError(), c.error);
        // A failed run leaves "Write" and a stopped one "Write again"; only a finished run, which
        // has a draft, gives "Open".
        EXPECT_EQ(model.primaryTitle(), c.title);
    }
    // Counted over all three cases: a step written from its codebase never also asks the backend
    // to write it.
    EXPECT_EQ(requestCount("POST", "/api/private/mobile/assets/generate"), 0u);

    ScriptedCodebase blocking;
    // The host answers the start with a reason instead of a draft's id, so no run follows, and the
    // step has to leave its writing state by itself.
    blocking.start = CodebaseDraftStart{CodebaseDraftStart::Blocked{QStringLiteral("Choose the folder again.")}};
    PlanStepModel::Inputs inputs = launchDesignInputs();
    inputs.codebase = &blocking;
    PlanStepModel& blocked = loaded(inputs);
    blocked.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return !blocked.isExecutingAction(); }));
    EXPECT_EQ(blocked.loadError(), QStringLiteral("Choose the folder again."));
}

// A step the backend keeps away from the code is written the ordinary way, with a folder or not.
TEST_F(PlanStepBackendTest, AStepNotAllowedToLookAtTheCodeIsWrittenByTheBackend)
{
    ScriptedCodebase codebase;
    PlanStepModel::Inputs inputs = briefInputs();
    // This host says yes to every step, so it is the backend's missing permission that decides
    // here.
    inputs.codebase = &codebase;
    PlanStepModel& model = loaded(inputs);
    ASSERT_FALSE(model.investigationAllowed());
    model.performPrimaryAction();
    ASSERT_TRUE(waitUntil([&] { return requestCount("POST", "/api/private/mobile/assets/generate") == 1; }));
    // The host was not even asked to start, and the step follows an asset as in an ordinary write.
    EXPECT_TRUE(codebase.contexts.empty());
    EXPECT_TRUE(model.writingAssetId());
}

} // namespace
} // namespace keldra
