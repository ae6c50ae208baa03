// Loading an action into its surface model: each face of the seeded actions, the reply guard, the
// draft cache, the request bodies and the derived values.

#include "ActionSurfaceFixture.h"

#include "app/AppState.h"
#include "auth/AccountIndexStore.h"
#include "auth/AuthState.h"
#include "core/Defaults.h"
#include "auth/KeychainTokenStore.h"

#include <QTemporaryDir>
#include <QUuid>

namespace keldra {
namespace {

using Status = ActionSurfaceViewModel::Status;
using test::runTask;
using test::waitUntil;

// An empty subclass gives these tests a suite name of their own; the backend, the clock and the
// time zone they change all belong to the shared fixture.
class ActionSurfaceLoadingTest : public test::ActionSurfaceFixture {};

// Walks one action through load() per row and compares everything the model derives from the
// reply. Status and stage are separate answers: the row that fails to load still reports the
// legacy stage and hands off to the plan, because those are the values a model has when there is
// no view.
TEST_F(ActionSurfaceLoadingTest, EachSeededFaceLoadsIntoItsStatus)
{
    struct Case {
        const char* taskId;
        const char* actionId;
        Status status;
        ActionStage stage;
        bool handsOffToPlan;
        bool emailDraft;
        bool invitation;
        // Set only in the two rows at the gate stage; in every other row the model must answer
        // with no value rather than an empty string.
        std::optional<QString> gateMetric;
    };
    // The stage alone does not decide the flags. act-fill and act-brief are both at the fill
    // stage, yet the first is an email draft that stays on the surface and the second hands off to
    // the plan.
    const std::vector<Case> cases = {
        {demoTask, "act-review", Status::ready, ActionStage::review, false, true, false, std::nullopt},
        {demoTask, "act-invite", Status::ready, ActionStage::gate, false, false, true, QStringLiteral("connection")},
        {demoTask, "act-choose", Status::ready, ActionStage::gate, false, false, false, QStringLiteral("account")},
        // An event with guests reads as an invitation by its fields.
        {demoTask, "act-ready", Status::ready, ActionStage::ready, false, false, true, std::nullopt},
        {demoTask, "act-guidance", Status::ready, ActionStage::guidance, false, false, false, std::nullopt},
        {demoTask, "act-fill", Status::ready, ActionStage::fill, false, true, false, std::nullopt},
        {demoTask, "act-brief", Status::ready, ActionStage::fill, true, false, false, std::nullopt},
        {demoTask, "act-plan", Status::ready, ActionStage::plan, true, false, false, std::nullopt},
        {demoTask, "act-legacy", Status::legacy, ActionStage::legacy, true, false, false, std::nullopt},
        {demoTask, "act-done", Status::done, ActionStage::confirmed, false, false, true, std::nullopt},
        {"task-none", "act-none", Status::error, ActionStage::legacy, true, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionId);
        auto model = makeModel(QString::fromLatin1(c.actionId), QString::fromLatin1(c.taskId));
        runTask(model->load());
        EXPECT_EQ(model->status(), c.status);
        EXPECT_EQ(model->stage(), c.stage);
        EXPECT_EQ(model->handsOffToPlan(), c.handsOffToPlan);
        EXPECT_EQ(model->isEmailDraftSurface(), c.emailDraft);
        EXPECT_EQ(model->isCalendarInvitation(), c.invitation);
        EXPECT_EQ(model->gateMetricName(), c.gateMetric);
    }

    // An action that was already carried out gets its result from the loaded view, with no
    // execute() in this session. The outcome is the view's own, and the result does not count as a
    // duplicate.
    auto done = loaded("act-done");
    ASSERT_TRUE(done->result());
    EXPECT_EQ(done->result()->status, QStringLiteral("completed"));
    EXPECT_EQ(done->result()->outcome, done->view()->outcome);
    EXPECT_FALSE(done->result()->duplicate);

    auto missing = makeModel(QStringLiteral("act-none"), QStringLiteral("task-none"));
    runTask(missing->load());
    EXPECT_EQ(missing->errorMessage(), QStringLiteral("This action was not found."));
}

// The legacy action is loaded first, so anything it reported would show up in the exact count of
// two events further down.
TEST_F(ActionSurfaceLoadingTest, MetricsGoOutOncePerLoadAndNeverForLegacy)
{
    auto legacy = loaded("act-legacy");
    auto model = makeModel(QStringLiteral("act-fill"));
    auto loading = model->load();
    // load() runs up to its first suspension as soon as it is called, so its start time is taken
    // before the clock moves. Moving the clock by 250 ms here, before the reply is handled, is
    // what makes both timings exactly 250.
    clock = clock.addMSecs(250);
    runTask(std::move(loading));
    // A save answers with a preview again: no second preview metric.
    model->update(QStringLiteral("to"), ActionJSON::array({ActionJSON::object({{QStringLiteral("email"), ActionJSON::string(QStringLiteral("sam@example.com"))}})}));
    ASSERT_TRUE(runTask(model->saveNow()));
    // The metric posts can reach the server after the task that caused them has ended, so the test
    // waits for both before it goes on to the refresh.
    ASSERT_TRUE(waitUntil([&] { return countOf("POST", metricsPath) >= 2; }));
    runTask(model->refresh());

    std::vector<nlohmann::json> events;
    for (const nlohmann::json& body : bodies("POST", metricsPath)) {
        ASSERT_EQ(body["events"].size(), 1u);
        events.push_back(body["events"][0]);
    }
    ASSERT_EQ(events.size(), 2u);
    for (const nlohmann::json& event : events) {
        EXPECT_EQ(event["event"], "client");
        EXPECT_EQ(event["platform"], "ios");
    }
    // The two posts may arrive in either order, so each event is recognised by the timing field it
    // carries and not by its position.
    const bool firstIsUseful = events[0].contains("timeToFirstUsefulUiMs");
    const nlohmann::json& useful = firstIsUseful ? events[0] : events[1];
    const nlohmann::json& preview = firstIsUseful ? events[1] : events[0];
    EXPECT_EQ(useful["timeToFirstUsefulUiMs"], 250);
    EXPECT_EQ(preview["timeToPreviewMs"], 250);
}

// Two loads overlap and the older one fails last. The model must keep the newer reply and show no
// trace of the failure.
TEST_F(ActionSurfaceLoadingTest, ASecondLoadDropsTheFirstReply)
{
    auto model = makeModel(QStringLiteral("act-review"));
    devserver::Fault slowFailure;
    slowFailure.delay = std::chrono::milliseconds(300);
    slowFailure.status = 500;
    slowFailure.body = R"({"error":"Too late to matter."})";
    backend.server().failNext("POST", actionsPath, slowFailure);
    const std::size_t before = countOf("POST", actionsPath);
    auto first = model->load();
    // The scripted failure belongs to whichever request arrives first: let that be the first load's.
    ASSERT_TRUE(waitUntil([&] { return countOf("POST", actionsPath) > before; }));
    runTask(model->load());
    // The first task has to be run to its end before the checks. Otherwise the delayed 500 might
    // not have arrived yet and the test would pass without trying the guard.
    runTask(std::move(first));
    // The two loads have brought the epoch to 2, so the reply that belongs to the first load no
    // longer matches it and is dropped.
    EXPECT_EQ(model->epoch(), 2);
    EXPECT_EQ(model->status(), Status::ready);
    EXPECT_FALSE(model->errorMessage());
}

// Follows an edit from one model to the next through the static draft cache: update() stores it,
// the first model goes away without saving, and the second restores it, saves it and empties the
// cache entry.
TEST_F(ActionSurfaceLoadingTest, EditsLeftUnsavedAreRestoredAndSavedByTheNextModel)
{
    {
        auto first = loaded("act-review");
        first->update(QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Thanks, all")));
        // Closed before the debounce ran out.
    }
    // The cache belongs to the class and so outlives the model. Its key is the task id, a colon
    // and the action id, which keeps the drafts of different actions apart.
    EXPECT_TRUE(ActionSurfaceViewModel::cachedDraft(QStringLiteral("task-demo-actions:act-review")));
    EXPECT_EQ(countOf("PATCH", actionsPath), 0u);

    // The restored draft is sent during loading, so the PATCH is already on record when loaded()
    // returns.
    auto second = loaded("act-review");
    const auto saves = bodies("PATCH", actionsPath);
    ASSERT_EQ(saves.size(), 1u);
    // Only the edited key is sent, not the full set of field values.
    EXPECT_EQ(saves[0]["inputs"], nlohmann::json({{"subject", "Thanks, all"}}));
    // Once the save has succeeded the draft and its cache entry are both gone, so the subject read
    // below comes from the server's answer.
    EXPECT_TRUE(second->draft().empty());
    EXPECT_FALSE(ActionSurfaceViewModel::cachedDraft(second->draftKey()));
    EXPECT_EQ(second->fieldValues().at(QStringLiteral("subject")), ActionJSON::string(QStringLiteral("Thanks, all")));

    // Carried out already, yet edits are pending: they are saved instead of showing the outcome.
    {
        auto done = loaded("act-done");
        done->update(QStringLiteral("title"), ActionJSON::string(QStringLiteral("Kickoff")));
    }
    auto done = loaded("act-done");
    EXPECT_EQ(done->status(), Status::ready);
    EXPECT_FALSE(done->result());
    // The count runs over the whole test: one save for act-review above and one for act-done here.
    EXPECT_EQ(countOf("PATCH", actionsPath), 2u);
}

TEST_F(ActionSurfaceLoadingTest, TheTimeZoneIsSentOnlyWhenThereIsOne)
{
    for (const std::optional<QString>& zone : {std::optional<QString>(QStringLiteral("Europe/Paris")), std::optional<QString>()}) {
        timeZone = zone;
        // Without this the second pass would read the first pass's request at index 0 and find a
        // time zone in it.
        backend.server().clearRequests();
        loaded("act-review");
        // The whole body is compared, so a missing zone must leave the key out; sending it as null
        // would fail.
        const nlohmann::json body = bodies("POST", actionsPath).at(0);
        if (zone)
            EXPECT_EQ(body, nlohmann::json({{"actionId", "act-review"}, {"clientTimeZone", "Europe/Paris"}}));
        else
            EXPECT_EQ(body, nlohmann::json({{"actionId", "act-review"}}));
    }
}

// Checks the layers from both ends: first a model with nothing but a draft, then a loaded one
// whose draft hides a value from the server.
TEST_F(ActionSurfaceLoadingTest, FieldValuesLayerServerInputsPreviewAndDraft)
{
    auto model = makeModel(QStringLiteral("act-review"));
    // An edit to no value is an edit too: it marks the field as cleared, and fieldValues() then
    // leaves the key out.
    model->update(QStringLiteral("subject"), std::nullopt);
    model->update(QStringLiteral("note"), ActionJSON::string(QStringLiteral("kept")));
    EXPECT_EQ(model->stage(), ActionStage::legacy);
    EXPECT_FALSE(model->isBrief());
    EXPECT_FALSE(model->isEmailDraftSurface());
    EXPECT_FALSE(model->isCalendarInvitation());
    EXPECT_EQ(model->fieldValues(), (std::map<QString, ActionJSON>{{QStringLiteral("note"), ActionJSON::string(QStringLiteral("kept"))}}));

    // The model above has cached its edits under the same key. If they stayed, the next load would
    // restore and save them, and the values below would not be the server's.
    ActionSurfaceViewModel::clearDraftCache();
    auto shown = loaded("act-review");
    shown->update(QStringLiteral("subject"), std::nullopt);
    const std::map<QString, ActionJSON> values = shown->fieldValues();
    EXPECT_FALSE(values.contains(QStringLiteral("subject")));
    EXPECT_EQ(values.at(QStringLiteral("body")), ActionJSON::string(QStringLiteral("Thank you all for your time today.")));
    EXPECT_TRUE(values.contains(QStringLiteral("to")));
    const auto& fields = shown->view()->presentation->preview->fields;
    const auto subject = std::find_if(fields.begin(), fields.end(), [](const ActionInputField& f) { return f.key == QStringLiteral("subject"); });
    ASSERT_NE(subject, fields.end());
    // The view still holds a subject, which proves that the null below comes from the cleared
    // draft and not from an empty field on the server.
    ASSERT_TRUE(subject->value);
    EXPECT_EQ(shown->value(*subject), ActionJSON::null());
}

// Loading an email action also looks for a draft document already written for this task and
// action. Finding one settles the email intent and gives the model the asset to open.
TEST_F(ActionSurfaceLoadingTest, AnEmailDraftAlreadyWrittenIsFound)
{
    auto model = makeModel(QStringLiteral("act-demo-email"), QStringLiteral("task-demo-1"));
    runTask(model->load());
    ASSERT_TRUE(model->isEmailDraftSurface());
    EXPECT_TRUE(model->emailIntentDone());
    EXPECT_TRUE(model->openedDraftAssetId());
    const auto lookups = backend.server().requests("GET", "/api/private/mobile/assets");
    ASSERT_EQ(lookups.size(), 1u);
    EXPECT_EQ(lookups[0].query, "taskId=task-demo-1&actionId=act-demo-email");

    // No draft for this action: nothing changes.
    auto other = loaded("act-review");
    EXPECT_FALSE(other->emailIntentDone());
    EXPECT_FALSE(other->openedDraftAssetId());
}

TEST_F(ActionSurfaceLoadingTest, LeavingSavesWhatIsPendingAndDropsLaterReplies)
{
    auto model = loaded("act-review");
    model->update(QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Bye")));
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(200);
    // Only a delay is set, so that the refresh is still under way when the model is left.
    backend.server().failNext("POST", actionsPath, slow);
    auto refreshing = model->refresh();
    runTask(model->leave());
    EXPECT_EQ(countOf("PATCH", actionsPath), 1u);
    EXPECT_FALSE(model->hasDebounceTask());
    int applied = 0;
    // Connected after leave() has finished, so the counter sees only what the late refresh reply
    // would change.
    QObject::connect(model.get(), &ActionSurfaceViewModel::viewChanged, [&] { ++applied; });
    runTask(std::move(refreshing));
    EXPECT_EQ(applied, 0);
}

// The draft cache is shared by all models in the process, so text typed under one account must not
// be found under the next.
TEST_F(ActionSurfaceLoadingTest, SigningOutOrSwitchingAccountsEmptiesTheDraftCache)
{
    QTemporaryDir dir;
    // The settings go to a temporary folder. AuthState is given a pointer to them, so they are
    // declared before it and destroyed after it.
    Defaults defaults{dir.filePath(QStringLiteral("defaults.json"))};
    AppState state;
    AuthState auth{KeychainTokenStore::inMemoryStore(), std::make_shared<AccountIndexStore>(nullptr), {.defaults = &defaults}};
    ActionSurfaceViewModel::clearDraftCacheOnAccountChanges(state, auth);
    // Registering the same pair again is allowed; both triggers below still have to empty the
    // cache.
    ActionSurfaceViewModel::clearDraftCacheOnAccountChanges(state, auth);
    auto model = makeModel(QStringLiteral("act-review"));
    model->update(QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Private")));
    // The edit is cached at once, without waiting for a save. Checking it here keeps the next
    // expectation from passing on a cache that was empty all along.
    ASSERT_TRUE(ActionSurfaceViewModel::cachedDraft(model->draftKey()));
    state.resetForSignOut();
    EXPECT_FALSE(ActionSurfaceViewModel::cachedDraft(model->draftKey()));

    // Another account signs in.
    model->update(QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Private again")));
    ASSERT_TRUE(ActionSurfaceViewModel::cachedDraft(model->draftKey()));
    emit auth.accountSessionChanged(QUuid::createUuid());
    EXPECT_FALSE(ActionSurfaceViewModel::cachedDraft(model->draftKey()));
}

} // namespace
} // namespace keldra
