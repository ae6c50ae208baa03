// The final control of an action: saving, confirming and executing, each execution reply, the
// preconditions, stale versions, a second press, dismissing a result and choosing a route.

#include "ActionSurfaceFixture.h"

#include "support/RunDetached.h"

namespace keldra {
namespace {

using Status = ActionSurfaceViewModel::Status;
using test::runTask;
using test::waitUntil;

// These tests check both ends of a press: what the model shows afterwards, and which requests the
// server recorded. Models from loaded() share one backend within a test, so the counts cover all
// of them together. Tests that need a clean server for each row build their own TestBackend.
class ActionSurfaceExecutionTest : public test::ActionSurfaceFixture {
protected:
    std::string executePath() const { return std::string(actionsPath) + "/execute"; }
    std::string confirmPath() const { return std::string(actionsPath) + "/confirm"; }

    // Another client changes the action behind the model's back.
    void changeElsewhere(const char* actionId, const char* key, const char* value)
    {
        // The save goes through the client and not through a model, so a model loaded earlier
        // still holds the old version and its next confirm or execute is stale.
        SaveBody body{QString::fromLatin1(actionId), {{QString::fromLatin1(key), ActionJSON::string(QString::fromUtf8(value))}},
                      std::nullopt, std::nullopt};
        runTask(client->save(QString::fromLatin1(demoTask), std::move(body)));
    }
};

TEST_F(ActionSurfaceExecutionTest, TheFinalControlSavesConfirmsAndExecutes)
{
    auto model = loaded("act-review");
    // The edit is still unsaved when confirm() is called, so this one call has to send three
    // requests in order: the PATCH, the POST to confirm and the POST to execute.
    model->update(QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Thank you, all")));
    runTask(model->confirm());
    EXPECT_EQ(model->status(), Status::done);
    ASSERT_TRUE(model->result());
    EXPECT_EQ(model->result()->status, QStringLiteral("succeeded"));
    ASSERT_TRUE(model->result()->outcome);
    // The manual debounce clock is not advanced here, so this one PATCH comes from confirm()
    // itself.
    EXPECT_EQ(countOf("PATCH", actionsPath), 1u);
    const auto confirms = bodies("POST", confirmPath());
    const auto executes = bodies("POST", executePath());
    ASSERT_EQ(confirms.size(), 1u);
    ASSERT_EQ(executes.size(), 1u);
    // The two bodies must be equal, so that what is executed is exactly what was confirmed.
    EXPECT_EQ(executes[0], confirms[0]);
    EXPECT_EQ(executes[0]["actionId"], "act-review");
    EXPECT_EQ(executes[0]["clientTimeZone"], "Europe/Paris");
    EXPECT_FALSE(model->isConfirming());
}

TEST_F(ActionSurfaceExecutionTest, EachExecutionReplyEndsWhereItShould)
{
    using devserver::ExecuteOutcome;
    struct Case {
        ExecuteOutcome scripted;
        Status status;
        bool keepsResult;
        std::optional<QString> error;
        std::optional<QString> notice;
    };
    // A pending reconciliation counts as done, like a success. A gate reply goes back to ready
    // with a notice and no result, because nothing failed. Both failures go back to ready but keep
    // their result and show an error, even when the reply brings no error of its own.
    const std::vector<Case> cases = {
        {ExecuteOutcome::succeeded, Status::done, true, std::nullopt, std::nullopt},
        {ExecuteOutcome::reconciliationPending, Status::done, true, std::nullopt, std::nullopt},
        {ExecuteOutcome::gate, Status::ready, false, std::nullopt, QStringLiteral("That needs a step first.")},
        {ExecuteOutcome::failed, Status::ready, true, QStringLiteral("The provider turned it down. Try again later."), std::nullopt},
        {ExecuteOutcome::failedWithoutError, Status::ready, true, QStringLiteral("It could not be created. Try again."), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.scripted));
        // Each row gets its own server, so that an execution in one row cannot change the
        // act-ready that the next row loads. makeModel() would not do here, since it is bound to
        // the fixture's client.
        test::TestBackend fresh;
        auto freshClient = std::make_shared<APIActionOperationalizing>(fresh.sharedClient());
        ActionSurfaceViewModel model(QString::fromLatin1(demoTask), QStringLiteral("act-ready"), QStringLiteral("Focus"), freshClient);
        runTask(model.load());
        // The reply has to be scripted before confirm(), because the execute request goes out
        // within that call.
        fresh.server().scriptActionExecute(c.scripted);
        runTask(model.confirm());
        EXPECT_EQ(model.status(), c.status);
        EXPECT_EQ(static_cast<bool>(model.result()), c.keepsResult);
        EXPECT_EQ(model.errorMessage(), c.error);
        EXPECT_EQ(model.notice(), c.notice);
    }
}

TEST_F(ActionSurfaceExecutionTest, ExecuteRefusesWhatIsNotReady)
{
    // With nothing loaded, execute() returns without a message, while confirm() asks for the
    // missing details.
    auto unloaded = makeModel(QStringLiteral("act-ready"));
    runTask(unloaded->execute());
    EXPECT_FALSE(unloaded->errorMessage());
    runTask(unloaded->confirm());
    EXPECT_EQ(unloaded->errorMessage(), QStringLiteral("Add the missing details first."));

    struct Case {
        const char* actionId;
        const char* editedKey; // edited without saving, or nullptr
        bool finalControl;     // through confirm(), else execute()
        QString message;
    };
    // act-fill is refused the same way through both calls. The last two rows make the same unsaved
    // title edit and call execute() directly, which does not go on with an unsaved edit; the
    // message depends on the action, and only act-ready is told that the change undid its
    // confirmation.
    const std::vector<Case> cases = {
        {"act-fill", nullptr, false, QStringLiteral("Add the missing details first.")},
        {"act-fill", nullptr, true, QStringLiteral("Add the missing details first.")},
        {"act-invite", nullptr, true, QStringLiteral("Finish the step above first.")},
        {"act-confirmed", "title", false, QStringLiteral("Confirm the preview before it is created.")},
        {"act-ready", "title", false, QStringLiteral("You changed the preview. Confirm it again before it is created.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.actionId);
        auto model = loaded(c.actionId);
        if (c.editedKey)
            model->update(QString::fromLatin1(c.editedKey), ActionJSON::string(QStringLiteral("Changed")));
        // Only the chosen branch is evaluated, so just one of the two tasks is ever started.
        runTask(c.finalControl ? model->confirm() : model->execute());
        EXPECT_EQ(model->errorMessage(), c.message);
        EXPECT_NE(model->status(), Status::executing);
    }
    // One count after the loop covers each row and the unloaded model above, since they all use
    // the fixture's backend.
    EXPECT_EQ(countOf("POST", executePath()), 0u);
}

TEST_F(ActionSurfaceExecutionTest, AStaleVersionRefreshesTheView)
{
    // The model must load before the change is made elsewhere; loaded afterwards it would already
    // hold the new version and nothing would be stale.
    auto confirming = loaded("act-review");
    changeElsewhere("act-review", "subject", "Changed elsewhere");
    runTask(confirming->confirmPreview());
    EXPECT_EQ(confirming->notice(), QStringLiteral("The preview changed. Review it again before confirming."));
    EXPECT_EQ(confirming->fieldValues().at(QStringLiteral("subject")), ActionJSON::string(QStringLiteral("Changed elsewhere")));
    // The refused confirm must not leave the refreshed preview marked as confirmed.
    EXPECT_FALSE(confirming->view()->confirmation.current);

    // act-ready can be executed as loaded and has no local edit here, so execute() passes the
    // model's own checks and the refusal comes from the server.
    auto executing = loaded("act-ready");
    changeElsewhere("act-ready", "title", "Deep work");
    runTask(executing->execute());
    EXPECT_EQ(executing->status(), Status::ready);
    EXPECT_EQ(executing->notice(), QStringLiteral("The preview changed. Review and confirm it again."));
    EXPECT_EQ(executing->fieldValues().at(QStringLiteral("title")), ActionJSON::string(QStringLiteral("Deep work")));
    EXPECT_FALSE(executing->result());
}

TEST_F(ActionSurfaceExecutionTest, ASecondPressDoesNotExecuteAgain)
{
    auto model = loaded("act-review");
    devserver::Fault slow;
    // The fault sets only a delay, so the confirm request still succeeds, but late enough for a
    // second press to fall inside it.
    slow.delay = std::chrono::milliseconds(200);
    backend.server().failNext("POST", confirmPath(), slow);
    // The task starts running when confirm() is called and not when it is awaited, so
    // isConfirming() is already true on the next line.
    auto first = model->confirm();
    EXPECT_TRUE(model->isConfirming());
    auto second = model->confirm();
    // The second press is awaited first: it has to end by itself while the first is still under
    // way.
    runTask(std::move(second));
    runTask(std::move(first));
    EXPECT_EQ(model->status(), Status::done);
    EXPECT_EQ(countOf("POST", confirmPath()), 1u);
    EXPECT_EQ(countOf("POST", executePath()), 1u);

    auto direct = loaded("act-ready");
    backend.server().failNext("POST", executePath(), slow);
    auto executing = direct->execute();
    ASSERT_EQ(direct->status(), Status::executing);
    runTask(direct->execute());
    runTask(std::move(executing));
    EXPECT_EQ(direct->status(), Status::done);
    // The count runs over the whole test: one execute from the confirm() of the first model and
    // one from this model. The extra press added none.
    EXPECT_EQ(countOf("POST", executePath()), 2u);
}

TEST_F(ActionSurfaceExecutionTest, AFailedSaveStopsTheFinalControl)
{
    auto model = loaded("act-ready");
    // act-ready would otherwise go through to execution, as other tests here show, so an execute
    // count of zero means that the rejected value stopped confirm().
    model->update(QStringLiteral("durationMinutes"), ActionJSON::number(-5));
    runTask(model->confirm());
    EXPECT_EQ(model->fieldErrors().value(QStringLiteral("durationMinutes")), QStringLiteral("Enter a number above zero."));
    EXPECT_EQ(model->status(), Status::ready);
    EXPECT_EQ(countOf("POST", executePath()), 0u);
}

TEST_F(ActionSurfaceExecutionTest, DismissingAResultReturnsToThePreview)
{
    auto unloaded = makeModel(QStringLiteral("act-ready"));
    // The status is forced to done without a loaded view. There is no preview to return to, so
    // dismissResult() leaves the status alone.
    unloaded->setStatus(Status::done);
    unloaded->dismissResult();
    EXPECT_EQ(unloaded->status(), Status::done);

    auto model = loaded("act-ready");
    backend.server().scriptActionExecute(devserver::ExecuteOutcome::failed);
    runTask(model->confirm());
    ASSERT_TRUE(model->result());
    // A failed execution has already put the status back to ready. Forcing it to done shows that
    // dismissResult() itself restores ready.
    model->setStatus(Status::done);
    model->dismissResult();
    EXPECT_FALSE(model->result());
    EXPECT_FALSE(model->errorMessage());
    EXPECT_EQ(model->status(), Status::ready);
}

TEST_F(ActionSurfaceExecutionTest, ChoosingARouteDecidesAgainUnderANewEpoch)
{
    auto model = loaded("act-review");
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(200);
    // The delay hits the POST of the refresh, which starts first. chooseRoute() then finishes
    // while that reply is still on its way, so the older reply arrives last.
    backend.server().failNext("POST", actionsPath, slow);
    auto refreshing = model->refresh();
    runTask(model->chooseRoute(QStringLiteral("plan")));
    int applied = 0;
    // Connected only after the route was applied, so the counter sees nothing but what the late
    // refresh does. It must stay at zero, or the old decision would replace the chosen route.
    QObject::connect(model.get(), &ActionSurfaceViewModel::viewChanged, [&] { ++applied; });
    runTask(std::move(refreshing));
    EXPECT_EQ(applied, 0);
    // Each chooseRoute() adds one to the epoch, as the step from 2 to 3 below shows, and a reply
    // asked for under an older epoch is dropped.
    EXPECT_EQ(model->epoch(), 2);
    EXPECT_EQ(model->stage(), ActionStage::plan);
    EXPECT_TRUE(model->handsOffToPlan());
    const auto decides = bodies("POST", actionsPath);
    // Decide requests without an override fall back to an empty string, so they are passed over
    // and only the chosen route is counted.
    EXPECT_EQ(std::count_if(decides.begin(), decides.end(), [](const nlohmann::json& body) {
        return body.value("override", "") == "plan"; }), 1);

    // The same override asks again.
    runTask(model->chooseRoute(QStringLiteral("plan")));
    EXPECT_EQ(model->epoch(), 3);

    // A refused route keeps the loaded view usable, so the status stays ready and only a message
    // appears. The unloaded model below has no view to fall back on and ends in error.
    auto refused = loaded("act-guidance");
    runTask(refused->chooseRoute(QStringLiteral("plan")));
    EXPECT_EQ(refused->status(), Status::ready);
    EXPECT_EQ(refused->errorMessage(), QStringLiteral("This action cannot take that route."));

    auto unloaded = makeModel(QStringLiteral("act-guidance"));
    runTask(unloaded->chooseRoute(QStringLiteral("plan")));
    EXPECT_EQ(unloaded->status(), Status::error);
}

// The screen may drop its model at any await of the final control: the work ends there, the
// request under way still reaches the stand-in, and nothing resumes into the gone model.
TEST_F(ActionSurfaceExecutionTest, AModelReleasedAtEachStepOfTheFinalControlEndsItThere)
{
    struct Case {
        const char* name;
        const char* method;
        std::string path;
    };
    // The rows follow the order in which confirm() sends its requests, and each one stalls a later
    // step.
    const std::vector<Case> cases = {
        {"save", "PATCH", actionsPath},
        {"confirm", "POST", confirmPath()},
        {"execute", "POST", executePath()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each row is needed because the wait below accepts any earlier request
        // on the route; requests left from the row before would end it too soon.
        test::TestBackend fresh;
        auto freshClient = std::make_shared<APIActionOperationalizing>(fresh.sharedClient());
        auto model = std::make_unique<ActionSurfaceViewModel>(QString::fromLatin1(demoTask),
                                                              QStringLiteral("act-review"), QStringLiteral("Review"),
                                                              freshClient);
        runTask(model->load());
        // Without an unsaved edit there would be nothing to save, and the save row would wait for
        // a PATCH in vain.
        model->update(QStringLiteral("subject"), ActionJSON::string(QStringLiteral("Thank you, all")));
        fresh.server().failNext(c.method, c.path, {.delay = std::chrono::milliseconds(300)});
        auto confirming = model->confirm();
        // The model is released only once the server has the request. By then confirm() is waiting
        // at exactly this step, and the 300 ms delay holds the reply back while the model goes.
        ASSERT_TRUE(waitUntil([&] { return !fresh.server().requests(c.method, c.path).empty(); }));
        model.reset();
        // The task is still held here although its model is gone. False is expected: it must not
        // run on to its end.
        EXPECT_FALSE(test::runDetachedToEnd(std::move(confirming)));
    }
}

} // namespace
} // namespace keldra
