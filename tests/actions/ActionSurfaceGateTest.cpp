// A gate's connect flow on the action surface model and the gate returns it takes or ignores.

#include "ActionSurfaceFixture.h"

#include "providers/ActionGateConnecting.h"

#include <stdexcept>

namespace keldra {
namespace {

using GatePhase = ActionSurfaceViewModel::GatePhase;
using ReturnStatus = ActionGateReturn::Status;
using test::runTask;
using test::waitUntil;

// Stands in for the browser sign-in: records each start and answers as told.
class RecordingConnector : public ActionGateConnecting {
public:
    // One call to connect(). The resume token is what a later gate return has to carry for the
    // surface to take it.
    struct Start {
        std::vector<QString> scopes;
        QString resume;
    };

    QCoro::Task<std::optional<ReturnStatus>> connect(std::vector<QString> scopes, QString resume) override
    {
        // The start is recorded before the throw, so a sign-in that fails to start is counted too.
        starts.push_back({std::move(scopes), std::move(resume)});
        // Thrown inside a coroutine, the exception is kept in the task and reaches the model when
        // it awaits the result.
        if (throws)
            throw std::runtime_error("no token");
        co_return answer;
    }

    std::vector<Start> starts;
    // Empty by default, which means that the browser took over and the outcome will come later as
    // a gate return.
    std::optional<ReturnStatus> answer;
    bool throws = false;
};

class ActionSurfaceGateTest : public test::ActionSurfaceFixture {
protected:
    // The connector is set in the constructor, before a test can make a model. The recorder keeps
    // the concrete type, so the starts stay readable even after a test clears the connector.
    ActionSurfaceGateTest()
    {
        recorder = std::make_shared<RecordingConnector>();
        connector = recorder;
    }

    std::vector<nlohmann::json> gateMetrics() const
    {
        std::vector<nlohmann::json> events;
        // The metrics route may receive other events as well, so only posts whose first event has
        // a gate outcome are kept, in order of arrival.
        for (const nlohmann::json& body : bodies("POST", metricsPath)) {
            if (body["events"][0].contains("gateOutcome"))
                events.push_back(body["events"][0]);
        }
        return events;
    }

    std::shared_ptr<RecordingConnector> recorder;
};

TEST_F(ActionSurfaceGateTest, OnlyReturnsNamingThisSurfaceAreTaken)
{
    struct Case {
        std::optional<QString> actionId;
        QString resume;
        bool taken;
    };
    // The token is the task id for a surface without an action, and the task id, a colon and the
    // action id for one with an action. It has to match as a whole: a bare trailing colon, an
    // extra ":x", another action or another task is ignored, and a task surface does not take the
    // return of one of its actions.
    const std::vector<Case> cases = {
        {std::nullopt, QStringLiteral("task-demo-actions"), true},
        {std::nullopt, QStringLiteral("task-demo-actions:act-invite"), false},
        {std::nullopt, QStringLiteral("task-demo-actions:"), false},
        {QStringLiteral("act-invite"), QStringLiteral("task-demo-actions:act-invite"), true},
        {QStringLiteral("act-invite"), QStringLiteral("task-demo-actions"), false},
        {QStringLiteral("act-invite"), QStringLiteral("task-demo-actions:act-gate"), false},
        {QStringLiteral("act-invite"), QStringLiteral("task-demo-actions:act-invite:x"), false},
        {QStringLiteral("act-invite"), QStringLiteral("task-other:act-invite"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.resume.toStdString());
        // The model is not loaded, since the ids alone decide whether a return is taken. A
        // declined return sets a phase of its own, so idle afterwards means it was ignored.
        auto model = makeModel(c.actionId);
        runTask(model->receiveGateReturn(ActionGateReturn{ReturnStatus::declined, c.resume}));
        EXPECT_EQ(model->gatePhase(), c.taken ? GatePhase::declined : GatePhase::idle);
    }
}

TEST_F(ActionSurfaceGateTest, EachReturnSetsItsPhaseNoticeAndMetric)
{
    struct Case {
        ReturnStatus status;
        GatePhase phase;
        QString notice;
        const char* outcome;
    };
    // The four returns end in three phases but only two metric outcomes: a stale return has its
    // own phase and notice, yet counts as failed.
    const std::vector<Case> cases = {
        // The refreshed view is still the gate: the permission did not come through.
        {ReturnStatus::success, GatePhase::failed, QStringLiteral("The permission was not granted, so this still cannot be created."), "failed"},
        {ReturnStatus::declined, GatePhase::declined, QStringLiteral("No changes were made. Your connection is as it was."), "declined"},
        {ReturnStatus::failed, GatePhase::failed, QStringLiteral("The sign-in did not complete, so nothing changed. Try again."), "failed"},
        {ReturnStatus::stale, GatePhase::stale, QStringLiteral("That sign-in belonged to a different session, so nothing changed. Try again."), "failed"},
    };
    // One model goes through all the rows. Each row expects a phase other than the one before it,
    // so a return that did nothing would be noticed.
    auto model = loaded("act-invite");
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        runTask(model->receiveGateReturn(ActionGateReturn{cases[i].status, model->resumeToken()}));
        EXPECT_EQ(model->gatePhase(), cases[i].phase);
        EXPECT_EQ(model->notice(), cases[i].notice);
        // The metric may arrive after the return has been handled, hence the wait. Events add up
        // over the rows: after row 2 there are three, and the one at index 2 belongs to it.
        ASSERT_TRUE(waitUntil([&] { return gateMetrics().size() == i + 1; }));
        EXPECT_EQ(gateMetrics()[i]["gate"], "connection");
        EXPECT_EQ(gateMetrics()[i]["gateOutcome"], cases[i].outcome);
    }
}

TEST_F(ActionSurfaceGateTest, ConnectStartsTheFlowOnlyForConnectGates)
{
    auto invite = loaded("act-invite");
    runTask(invite->connect());
    ASSERT_EQ(recorder->starts.size(), 1u);
    EXPECT_EQ(recorder->starts[0].resume, QStringLiteral("task-demo-actions:act-invite"));
    EXPECT_EQ(recorder->starts[0].scopes, std::vector<QString>{QStringLiteral("https://www.googleapis.com/auth/calendar.events")});
    // The browser took over: the surface waits for the return.
    EXPECT_EQ(invite->gatePhase(), GatePhase::waiting);

    // The model is still waiting from the first start. A new attempt is allowed, and its exception
    // ends in the same phase and notice as a failed return.
    recorder->throws = true;
    runTask(invite->connect());
    EXPECT_EQ(invite->gatePhase(), GatePhase::failed);
    EXPECT_EQ(invite->notice(), QStringLiteral("The sign-in did not complete, so nothing changed. Try again."));

    // The gate of act-choose asks for an account to be chosen and not for a sign-in, so connect()
    // leaves it idle.
    auto choose = loaded("act-choose");
    runTask(choose->connect());
    EXPECT_EQ(choose->gatePhase(), GatePhase::idle);
    // Cleared before loaded(), because a model receives its connector when it is made. Without
    // one, connect() does nothing even at a connect gate.
    connector = nullptr;
    auto unconnected = loaded("act-invite");
    runTask(unconnected->connect());
    EXPECT_EQ(unconnected->gatePhase(), GatePhase::idle);
    // The two starts are the successful one and the one that threw; the last two models added
    // none.
    EXPECT_EQ(recorder->starts.size(), 2u);
}

} // namespace
} // namespace keldra
