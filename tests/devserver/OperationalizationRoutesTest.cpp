/*
 * Exercises the routes that take an action from its inputs through confirmation to execution, and
 * those for email drafts, guidance and metrics. Requests go from the router straight to the
 * handlers, which share the fixture's store, shape log and scripts, so a test can script an
 * outcome and then inspect the rows. The current inputs have a version; confirming and executing
 * must quote it, and changing a value replaces it.
 */
#include "devserver/OperationalizationRoutes.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace keldra::devserver;
using nlohmann::ordered_json;

namespace {

// The path names only the task; the action is chosen by actionId in the body. Steps such as
// /confirm and /execute are appended to it.
const std::string actionsTask = "/api/private/mobile/tasks/task-demo-actions/operationalization";

// The action routes over a real store and shape log, called without HTTP.
class OperationalizationRoutesTest : public ::testing::Test {
protected:
    // The shape log is built over the store, so store must stay declared before shapes: members
    // are initialised in declaration order, whatever this list says.
    OperationalizationRoutesTest() : store(dataDir.path().toStdString()), shapes(store)
    {
        // The routes work with the fixture's own scripts, so an outcome pushed after this point
        // still reaches them.
        addOperationalizationRoutes(router, store, shapes, drafts, executions);
    }

    // No token is involved: the user id goes directly to the handler, which lets a test act as
    // another user by naming one.
    Reply call(const std::string& method, const std::string& path, const ordered_json& body,
               const std::string& userId = "demo-user")
    {
        const auto match = router.find(method, path);
        // An unknown route is recorded as a test failure and answered with a default reply, so
        // match is not dereferenced while empty.
        if (!match) {
            ADD_FAILURE() << "no route for " << method << " " << path;
            return {};
        }
        httplib::Request http;
        http.method = method;
        http.path = path;
        // The body is handed over as text, so the handler does its own parsing, as it would for a
        // request from the network.
        http.body = body.dump();
        return match->route->handler(RouteRequest{http, match->params, userId});
    }

    static ordered_json json(const Reply& reply) { return ordered_json::parse(reply.body); }

    // A POST without a suffix only reads: the action's version is the same before and after, which
    // the save test relies on.
    ordered_json view(const std::string& actionId, const std::string& userId = "demo-user")
    {
        return json(call("POST", actionsTask, {{"actionId", actionId}}, userId));
    }

    // The asset rows the shape log holds for the user, by id.
    std::map<std::string, ShapeLog::Row> assetRows(const std::string& userId = "demo-user")
    {
        // Keyed by row id, so if a row came up twice the later state would win.
        std::map<std::string, ShapeLog::Row> rows;
        for (const auto& op : shapes.read({userId, "Asset", std::nullopt, {}}, -1, 1000).operations)
            rows[op.id] = op.value;
        return rows;
    }

    // The folder is declared first and therefore removed last, after the store that keeps its data
    // there.
    QTemporaryDir dataDir;
    Store store;
    ShapeLog shapes;
    Router router;
    EmailDraftScript drafts;
    ExecuteScript executions;
};

TEST_F(OperationalizationRoutesTest, SeededActionsStandInEveryState)
{
    struct Case {
        std::string actionId;
        std::string surface;
        std::string stage;
        bool canExecute;
    };
    // The stage does not settle canExecute: act-done stands at confirmed but has already run, so
    // it is false. Nor does true mean confirmed: act-review has it, though executing before
    // confirming is refused.
    const std::vector<Case> cases = {
        {"act-gate", "gate", "gate", false},           {"act-fill", "preview", "fill", false},
        {"act-review", "preview", "review", true},     {"act-confirmed", "preview", "confirmed", true},
        {"act-ready", "preview", "ready", true},       {"act-done", "preview", "confirmed", false},
        {"act-brief", "brief", "fill", false},         {"act-guidance", "guidance", "guidance", false},
        {"act-plan", "task_plan", "plan", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.actionId);
        const ordered_json v = view(c.actionId);
        EXPECT_EQ(v["surface"], c.surface);
        EXPECT_EQ(v["presentation"]["stage"], c.stage);
        EXPECT_EQ(v["canExecute"], c.canExecute);
    }
    // The legacy action is checked apart because it is recognised by a flag and its surface, not
    // by a stage.
    const ordered_json legacy = view("act-legacy");
    EXPECT_EQ(legacy["legacy"], true);
    EXPECT_EQ(legacy["surface"], "legacy");
    EXPECT_TRUE(view("act-done").contains("outcome"));
    EXPECT_TRUE(view("act-gate")["presentation"].contains("gate"));
    // An unknown action in a known task and an unknown task both answer 404.
    EXPECT_EQ(call("POST", actionsTask, {{"actionId", "act-none"}}).status, 404);
    EXPECT_EQ(call("POST", "/api/private/mobile/tasks/task-none/operationalization", ordered_json::object()).status, 404);
    // Without an action id the task's first action answers.
    EXPECT_EQ(json(call("POST", actionsTask, ordered_json::object()))["presentation"]["stage"], "gate");
}

TEST_F(OperationalizationRoutesTest, SavingMovesTheInputVersionOnlyWhenAValueChanges)
{
    const std::string first = view("act-review")["confirmation"]["inputVersion"];
    // The subject sent is the one already stored, so the save succeeds but keeps the version.
    const ordered_json same = json(call("PATCH", actionsTask,
        {{"actionId", "act-review"}, {"inputs", {{"subject", "Budget review on Thursday"}}}}));
    EXPECT_EQ(same["confirmation"]["inputVersion"], first);

    // A null value removes the input. The action falls back from review to fill, and the field
    // stays listed but without a value key.
    const ordered_json removed = json(call("PATCH", actionsTask, {{"actionId", "act-review"}, {"inputs", {{"to", nullptr}}}}));
    EXPECT_NE(removed["confirmation"]["inputVersion"], first);
    EXPECT_EQ(removed["presentation"]["stage"], "fill");
    EXPECT_FALSE(removed["presentation"]["preview"]["fields"][0].contains("value"));

    // A bad value is refused with a message for its input, and nothing of the save is kept.
    const Reply refused = call("PATCH", actionsTask, {{"actionId", "act-review"},
        {"inputs", {{"to", {{{"email", "not an address"}}}}, {"subject", "New"}, {"color", "red"}}}});
    EXPECT_EQ(refused.status, 422);
    // Both faults are reported at once, keyed by input. The comparison heeds key order, so color
    // must come before to, although they were sent the other way round.
    EXPECT_EQ(json(refused)["fields"], (ordered_json{{"color", "This input is not part of the action."},
                                                     {"to", "Enter a valid email address."}}));
    // The subject in the refused save was valid, so an unchanged version shows that it was not
    // stored on its own.
    EXPECT_EQ(view("act-review")["confirmation"]["inputVersion"], removed["confirmation"]["inputVersion"]);
    // Another user's action keeps its own state.
    EXPECT_EQ(view("act-review", "someone-else")["presentation"]["stage"], "review");
}

TEST_F(OperationalizationRoutesTest, ConfirmAndExecuteTakeOnlyTheCurrentVersionAndExecuteOnce)
{
    const std::string version = view("act-review")["confirmation"]["inputVersion"];
    const auto body = [](const std::string& v) { return ordered_json{{"actionId", "act-review"}, {"inputVersion", v}}; };

    // The version is the current one here; what is missing is the confirmation.
    EXPECT_EQ(json(call("POST", actionsTask + "/execute", body(version)))["code"], "not_confirmed");
    // v0 is not the current version, so the confirmation is refused before it can apply to inputs
    // the user has not seen.
    const Reply stale = call("POST", actionsTask + "/confirm", body("v0"));
    EXPECT_EQ(stale.status, 409);
    EXPECT_EQ(json(stale)["code"], "stale_version");
    EXPECT_TRUE(json(stale)["error"].is_string());

    // Confirming leaves the version as it is, so the same value serves for the execution below.
    const ordered_json confirmed = json(call("POST", actionsTask + "/confirm", body(version)));
    EXPECT_EQ(confirmed["confirmation"]["current"], true);
    EXPECT_EQ(confirmed["canExecute"], true);

    const ordered_json done = json(call("POST", actionsTask + "/execute", body(version)));
    EXPECT_EQ(done["duplicate"], false);
    ASSERT_TRUE(done["outcome"].is_object());
    // Repeating the request does not run the action again: it returns the first outcome, marked as
    // a duplicate.
    const ordered_json again = json(call("POST", actionsTask + "/execute", body(version)));
    EXPECT_EQ(again["duplicate"], true);
    EXPECT_EQ(again["outcome"], done["outcome"]);
    // Once executed, the inputs can no longer be changed.
    EXPECT_EQ(call("PATCH", actionsTask, {{"actionId", "act-review"}, {"inputs", {{"subject", "x"}}}}).status, 409);

    // A change voids the confirmation of the version before it.
    const std::string event = view("act-confirmed")["confirmation"]["inputVersion"];
    // act-confirmed starts out confirmed. The new title gives it a new version and sends it back
    // to review, so the version read before no longer executes.
    const ordered_json changed = json(call("PATCH", actionsTask, {{"actionId", "act-confirmed"}, {"inputs", {{"title", "Budget sync"}}}}));
    EXPECT_EQ(changed["presentation"]["stage"], "review");
    EXPECT_EQ(call("POST", actionsTask + "/execute", {{"actionId", "act-confirmed"}, {"inputVersion", event}}).status, 409);
}

TEST_F(OperationalizationRoutesTest, EmailDraftsAreWrittenIntoTheAssetShapeAsScripted)
{
    // Two outcomes are scripted for three requests. They are used up in order, and the third
    // request, with nothing scripted, ends as done.
    drafts.push(EmailDraftOutcome::failed);
    drafts.push(EmailDraftOutcome::never);
    // status is optional because row columns are, which lets the two be compared directly.
    struct Case {
        std::optional<std::string> status;
        bool hasContent;
    };
    const std::vector<Case> cases = {{"failed", false}, {"processing", false}, {"done", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.status);
        // regenerate asks for a new draft in each round, so an earlier outcome is not simply
        // answered again.
        const Reply reply = call("POST", actionsTask + "/email-draft", {{"actionId", "act-review"}, {"regenerate", true}});
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(json(reply)["status"], "pending");
        EXPECT_EQ(assetRows().at(json(reply)["assetId"]).at("processingStatus"), "processing");
        // The row stands at processing from the request on, and finish() applies the scripted
        // outcome. With never it stays at processing, hence the second read of the rows.
        drafts.finish(shapes);
        const auto row = assetRows().at(json(reply)["assetId"]);
        EXPECT_EQ(row.at("processingStatus"), c.status);
        EXPECT_EQ(row.at("actionId"), "act-review");
        // An absent content column and a null one both count as no content.
        EXPECT_EQ(row.contains("content") && row.at("content").has_value(), c.hasContent);
    }
    // Asked again without regenerate, the written draft answers with its body.
    const ordered_json written = json(call("POST", actionsTask + "/email-draft", {{"actionId", "act-review"}}));
    // The last round left a finished draft, so this reply carries it at once, without a pending
    // step.
    EXPECT_EQ(written["status"], "done");
    EXPECT_TRUE(written["body"].is_string());
    // act-ready is a known action, so being asked for a draft it cannot have is a 409 and not a
    // 404.
    EXPECT_EQ(call("POST", actionsTask + "/email-draft", {{"actionId", "act-ready"}}).status, 409);
}

TEST_F(OperationalizationRoutesTest, GuidanceAndMetricsTakeOnlyWellFormedBodies)
{
    EXPECT_EQ(json(call("POST", actionsTask + "/guidance", {{"actionId", "act-guidance"}}))["saved"], false);
    // A save needs both steps and tips. An empty tips list will do, as the next line shows, but a
    // missing one is refused.
    EXPECT_EQ(call("PUT", actionsTask + "/guidance", {{"actionId", "act-guidance"}, {"steps", {"a"}}}).status, 422);
    EXPECT_EQ(call("PUT", actionsTask + "/guidance", {{"actionId", "act-guidance"}, {"steps", {"a"}}, {"tips", ordered_json::array()}}).status, 200);
    const ordered_json saved = json(call("POST", actionsTask + "/guidance", {{"actionId", "act-guidance"}}));
    EXPECT_EQ(saved["saved"], true);
    // The braces build an array with one element, not the plain string.
    EXPECT_EQ(saved["steps"], ordered_json{"a"});

    const std::string metrics = "/api/private/mobile/actions/metrics";
    // The nested braces make events a list holding one object. The same event is refused below
    // when it is named server, and so is an empty list.
    EXPECT_EQ(call("POST", metrics, {{"events", {{{"event", "client"}, {"platform", "ios"}}}}}).status, 200);
    EXPECT_EQ(call("POST", metrics, {{"events", {{{"event", "server"}, {"platform", "ios"}}}}}).status, 422);
    EXPECT_EQ(call("POST", metrics, {{"events", ordered_json::array()}}).status, 422);
}

} // namespace
