/*
 * Runs the document, asset and plan calls of DocumentEndpoints over HTTP against the dev server
 * that the fixture's TestBackend holds. One table of operations pairs calls with the request each
 * must produce and a reply that decodes; two tests walk the whole table and the decoding test
 * picks rows from it. In those tests a reply is queued first, then the call is run to its end, and
 * then the outcome or the recorded requests are compared. The last six tests queue nothing and
 * work on the server's seeded demo data, so that what one call changes is seen by a later read.
 */
#include "api/APIError.h"
#include "api/catalog/DocumentEndpoints.h"
#include "api/models/AssetDetailResponse.h"
#include "api/models/StanceProposal.h"
#include "api/models/StanceRequest.h"
#include "core/JsonCoder.h"
#include "devserver/DocumentRoutes.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/SentRequest.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

using Call = std::function<QCoro::Task<void>(const DocumentEndpoints&)>;

// An identifier that would change the endpoint if it left its path segment.
const QString oddId = QStringLiteral("d/1?x");
// Paths are written percent-decoded, while queries stay encoded. The "/" and "?" of oddId
// therefore appear plainly here. If the client sent them unescaped, the path would stop at "d/1"
// and "x" would arrive as the query, so the comparison would fail.
const std::string assetPath = "/api/private/mobile/assets/d/1?x";
const std::string taskPath = "/api/private/mobile/tasks/d/1?x";

// Its task id differs from oddId, which lets a later test show that an id given by the server is
// kept.
constexpr char planReply[] = R"({"taskId":"t1","generatedAt":"","header":{"title":"T","context":"C","importance":"I"},"actions":[]})";
// The null branch makes the table also cover a run that has no branch.
constexpr char runReply[] = R"({"assetId":"a","state":"running","designRevision":"r","worker":{"id":"w","reading":
    {"identity":"i","branch":null,"commit":"c","treeFingerprint":"f"}}})";

// One call with the request it must send. The method and path are used twice: to queue the reply
// for that request, and as the expected values afterwards.
struct Operation {
    const char* name;
    std::string method;
    std::string path;
    // Compared in its encoded form and without the leading "?", so the escaping itself is under
    // test.
    std::string query;
    // An empty object is not the same as no body: cancel sends "{}" and is listed that way.
    std::string body; // empty: no body
    // Must decode as the result type of the call, otherwise the first test sees an exception.
    std::string reply;
    // Takes the endpoints as a parameter, so the table can be built without a fixture. The lambdas
    // capture nothing, so their coroutines don't depend on a closure staying alive.
    Call call;
};


// Argument values, built outside the coroutines (g++ 12 cannot initialise from literals in them).
EmailHeaderEdits headerEdits()
{
    // Sets the subject and cc only. The two absent members must be missing from the JSON body, not
    // sent as null.
    return EmailHeaderEdits{"S", std::nullopt, "c@x.org", std::nullopt};
}

PlanHeaderEdits importanceEdit()
{
    return PlanHeaderEdits{std::nullopt, "High", std::nullopt};
}

std::map<QString, PlanStepEdits> stanceEdits()
{
    // Keyed by step id, this becomes {"s1":{"instruction":"Do","stance":{"option":"Direct"}}}. The
    // second stance member is absent and leaves no key behind.
    PlanStepEdits step;
    step.instruction = "Do";
    step.stance = StepStance{"Direct", std::nullopt};
    return {{"s1", step}};
}

PlanStepEdits typeEdit()
{
    PlanStepEdits step;
    step.type = "email";
    step.requirements = std::vector<QString>{"Short"};
    return step;
}

// The order of the rows matters: the decoding test picks rows by position, such as 6 for the
// rewrite and 14 for the step edit. Add new rows at the end, or adjust those positions as well.
std::vector<Operation> operations()
{
    const std::string search = "/api/private/mobile/documents/search";
    return {
        {"search without kind", "GET", search, "q=budget%20review&limit=10", "", R"({"items":[]})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             // The local lives in the coroutine frame, so it is still there if the call suspends
             // and reads it later.
             const QString query = "budget review";
             co_await c.searchDocuments(query, std::nullopt, 10);
         }},
        // The client writes the hyphen as %2D; QUrl sends the equivalent unreserved "-" on the wire.
        {"search with kind", "GET", search, "q=a%26b%3Dc%2Bd%23e&limit=5&kind=slide-deck", "", R"({"items":[]})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             // Each of these marks would alter the query if sent as it is: "&" would start another
             // parameter and "#" would cut off the rest as a fragment. Escaped, the whole text
             // arrives as the single value of q.
             const QString query = "a&b=c+d#e";
             const std::optional<QString> kind = "slide-deck";
             co_await c.searchDocuments(query, kind, 5);
         }},
        {"content", "PUT", assetPath, "", R"({"content":"Hello"})", R"({"success":true})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             // The content, email header and title rows share one method and path, so only the
             // body comparison tells them apart.
             const QString content = "Hello";
             co_await c.setAssetContent(oddId, content);
         }},
        {"email headers", "PUT", assetPath, "", R"({"emailHeaders":{"subject":"S","cc":"c@x.org"}})",
         R"({"success":true})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.setAssetEmailHeaders(oddId, headerEdits()); }},
        {"title", "PUT", assetPath, "", R"({"title":"T"})", R"({"success":true})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             const QString title = "T";
             co_await c.updateAsset(oddId, title);
         }},
        {"favourite", "PUT", assetPath + "/favorite", "", R"({"isFavorite":false})", R"({"success":true})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.setAssetFavorite(oddId, false); }},
        {"rewrite", "POST", assetPath + "/rewrite", "", R"({"kind":"shorter"})", R"({"taskId":"t","actionId":"a"})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             const QString kind = "shorter";
             co_await c.rewriteAsset(oddId, kind);
         }},
        {"cancel", "POST", assetPath + "/cancel", "", "{}", R"({"id":"a"})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.cancelAssetGeneration(oddId); }},
        {"codebase run", "GET", assetPath + "/codebase-run", "", "", runReply,
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.codebaseRunStatus(oddId); }},
        {"assets of an action", "GET", "/api/private/mobile/assets", "taskId=t%201%26x&actionId=a%3Db", "",
         R"({"items":[]})", [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             // Without escaping, the "&" would end taskId after "t 1" and leave a stray parameter
             // x.
             const QString task = "t 1&x";
             const QString action = "a=b";
             co_await c.assets(task, action);
         }},
        {"plan", "GET", taskPath + "/plan", "", "", planReply,
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.taskPlan(oddId); }},
        {"plan edits", "PATCH", taskPath + "/plan", "",
         R"({"header":{"importance":"High"},"steps":{"s1":{"instruction":"Do","stance":{"option":"Direct"}}}})",
         planReply,
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.editTaskPlan(oddId, importanceEdit(), stanceEdits()); }},
        {"plan edits, empty steps", "PATCH", taskPath + "/plan", "", R"({"steps":{}})", planReply,
         [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             // An optional that holds an empty map sends "steps":{}, while the next row passes no
             // map at all and sends "{}". Spelling out the optional type keeps the two cases
             // distinct.
             const std::optional<std::map<QString, PlanStepEdits>> steps = std::map<QString, PlanStepEdits>{};
             co_await c.editTaskPlan(oddId, std::nullopt, steps);
         }},
        {"plan edits, nothing", "PATCH", taskPath + "/plan", "", "{}", planReply,
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.editTaskPlan(oddId, std::nullopt, std::nullopt); }},
        {"step edits", "PATCH", taskPath + "/step", "", R"({"type":"email","requirements":["Short"]})",
         R"({"step":{"type":"email"}})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> { co_await c.editPlanStep(oddId, typeEdit()); }},
        {"stances", "POST", taskPath + "/operationalization/stances", "", R"({"actionId":"a1","regenerate":false})",
         R"({"stances":[],"reused":false,"documentType":"brief"})",
         [](const DocumentEndpoints& c) -> QCoro::Task<void> {
             // The absent second member is left out of the body, but regenerate is sent even when
             // false.
             StanceRequest request{"a1", std::nullopt, false};
             co_await c.stanceProposal(oddId, std::move(request));
         }},
    };
}

// The HTTP status of the server error the call throws; no value when it returns normally.
template <class Call>
std::optional<int> serverErrorStatus(Call&& call)
{
    // Only APIError is caught here; another type of exception leaves the helper and fails the
    // test.
    try {
        call();
    } catch (const APIError& error) {
        // A wrong kind is recorded as a failure without stopping, so the status is still returned
        // for the caller's own check.
        EXPECT_EQ(error.kind(), APIError::Kind::serverError);
        return error.statusCode();
    }
    // An empty optional never equals 404, so a call that succeeds by mistake fails the caller's
    // comparison.
    return std::nullopt;
}

// GoogleTest builds a new fixture object for each test, so every test starts with its own backend
// and endpoints members.
class DocumentEndpointsTest : public ::testing::Test {
protected:
    // Runs before the test body, so the demo plans are in place before the first request.
    DocumentEndpointsTest() { devserver::seedDemoPlans(backend.server().shapeLog(), "demo-user"); }

    APIClient& client() { return backend.client(); }
    devserver::DevServer& server() { return backend.server(); }

    // Runs a call to its end and gives back its value, or lets its exception through. The task is
    // moved because a QCoro task cannot be copied.
    template <class T>
    T run(QCoro::Task<T> task)
    {
        return runTask(std::move(task));
    }

    // Declared before endpoints because members are initialised in this order and endpoints is
    // built from the client of this backend.
    TestBackend backend;
    const DocumentEndpoints endpoints{backend.client()};
};

TEST_F(DocumentEndpointsTest, EveryOperationSendsItsMethodPathQueryAndBody)
{
    for (const auto& operation : operations()) {
        SCOPED_TRACE(operation.name);
        // Drops what the previous row recorded, since the check below expects exactly one request.
        server().clearRequests();
        // Despite its name, failNext queues any reply, here a successful one, for the next request
        // with this method and path.
        server().failNext(operation.method, operation.path, scriptedReply(200, operation.reply));
        // The result is dropped; this step only shows that the reply decodes.
        EXPECT_NO_THROW(run(operation.call(endpoints)));

        test::expectOneRequest(server().requests(), operation.method, operation.path, operation.query, operation.body);
    }
}

// When the reply is lost, the client can't know whether the server already acted. Repeating a GET
// is harmless, but repeating a rewrite could start a second draft, so a write must surface the
// error after one attempt.
TEST_F(DocumentEndpointsTest, OnlyReadsAreSentAgainAfterADroppedReply)
{
    for (const auto& operation : operations()) {
        SCOPED_TRACE(operation.name);
        server().clearRequests();
        const bool isRead = operation.method == "GET";
        server().failNext(operation.method, operation.path, truncatedReply());
        // Queued behind the cut-off reply, so the second attempt of a read gets this one. Writes
        // get no second reply.
        if (isRead)
            server().failNext(operation.method, operation.path, scriptedReply(200, operation.reply));
        // Holds no value when the call succeeds, which is the expected outcome for a read.
        const auto kind = apiErrorKind([&] { run(operation.call(endpoints)); });
        EXPECT_EQ(kind, isRead ? std::nullopt : std::optional(APIError::Kind::networkError));
        // The count shows the retry directly: two requests for a GET, one for a PUT, POST or
        // PATCH.
        EXPECT_EQ(server().requests().size(), isRead ? 2u : 1u);
    }
}

TEST_F(DocumentEndpointsTest, RepliesThatDoNotDecodeFailTheOperation)
{
    // Pairs copies of table rows with replies that are valid JSON but don't fit the result type.
    // The numbers are positions in operations(), counted from zero.
    const std::vector<std::pair<Operation, std::string>> cases = [] {
        auto all = operations();
        return std::vector<std::pair<Operation, std::string>>{
            {all[6], R"({"taskId":"t"})"},              // rewrite without "actionId"
            {all[7], R"({"processingStatus":"x"})"},     // cancel without "id"
            {all[8], R"({"assetId":"a","state":"paused","designRevision":"r","worker":{"id":"w","reading":{"identity":"i","commit":"c","treeFingerprint":"f"}}})"},
            {all[10], R"({"taskId":"t"})"},              // plan without header
            {all[14], "{}"},                             // step edit without "step"
            {all[0], R"({"items":[{"id":"x"}]})"},       // search item without required members
        };
    }();
    for (const auto& [operation, reply] : cases) {
        SCOPED_TRACE(operation.name);
        // The status is 200, so the failure can only come from reading the body.
        server().failNext(operation.method, operation.path, scriptedReply(200, reply));
        // C++17 doesn't allow a lambda to capture a structured binding, so the row is captured
        // through a reference with the same name.
        EXPECT_EQ(apiErrorKind([&, &operation = operation] { run(operation.call(endpoints)); }), APIError::Kind::decodingError);
    }
}

TEST_F(DocumentEndpointsTest, ScriptedRepliesAreReturnedAsThePartSays)
{
    // A plan without its task id carries the requested one; another task's id stays.
    server().failNext("GET", taskPath + "/plan", scriptedReply(200, R"({"taskId":"","header":{"title":"T","context":"C","importance":"I"}})"));
    EXPECT_EQ(run(endpoints.taskPlan(oddId)).taskId, oddId);
    server().failNext("GET", taskPath + "/plan", scriptedReply(200, planReply));
    EXPECT_EQ(run(endpoints.taskPlan(oddId)).taskId, "t1");

    server().failNext("GET", "/api/private/mobile/assets", scriptedReply(200, R"({"items":[{"id":"x1"},{"id":"x2"}]})"));
    // Of several assets the call returns the id of the first, here x1 of x1 and x2. An empty list
    // gives no value instead of an error.
    EXPECT_EQ(run(endpoints.assets("t", "a")), std::optional<QString>("x1"));
    server().failNext("GET", "/api/private/mobile/assets", scriptedReply(200, R"({"items":[]})"));
    EXPECT_EQ(run(endpoints.assets("t", "a")), std::nullopt);

    // The item carries a member named "extra" and no path: the first must be ignored and the
    // second must read as absent.
    server().failNext("GET", "/api/private/mobile/documents/search",
                      scriptedReply(200, R"({"items":[{"id":"d1","title":"Brief","assetType":"brief","state":"ready","passage":"p",
                                  "match":"Brief","updatedAt":"2025-01-02T03:04:05Z","extra":1}]})"));
    const auto found = run(endpoints.searchDocuments("b", std::nullopt, 12));
    // Stops the test here, because the lines below index the first item.
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_EQ(found.items[0].id, "d1");
    EXPECT_EQ(found.items[0].path, std::nullopt);
}

// --- Against the stand-in's own data ---------------------------------------------------------

TEST_F(DocumentEndpointsTest, AssetChangesAreSeenByTheNextRead)
{
    const QString id = QStringLiteral("asset-demo-email");
    // The accented letter shows that text survives the trip to the server and back.
    const auto changed = run(endpoints.setAssetContent(id, "New text é"));
    EXPECT_TRUE(changed.success);
    EXPECT_TRUE(changed.updatedAt.has_value());
    run(endpoints.updateAsset(id, "New title"));
    // Only cc is given, so the server has to merge it into the stored headers; replacing them
    // would lose the subject checked below.
    run(endpoints.setAssetEmailHeaders(id, EmailHeaderEdits{std::nullopt, std::nullopt, "cc@example.com", std::nullopt}));
    run(endpoints.setAssetFavorite(id, true));

    // Reads the asset with the plain client, so the four changes are checked apart from the
    // endpoints that made them.
    const auto asset = run(client().get<AssetDetailResponse>("/api/private/mobile/assets/" + id));
    EXPECT_EQ(asset.content, "New text é");
    EXPECT_EQ(asset.title, "New title");
    EXPECT_TRUE(asset.isFavorite);
    ASSERT_TRUE(asset.data && asset.data->emailHeaders);
    EXPECT_EQ(asset.data->emailHeaders->subject, "Budget review"); // untouched headers stay
    EXPECT_EQ(asset.data->emailHeaders->cc, "cc@example.com");

    // The search text differs in letter case from the stored title, and the passage must already
    // be the new content.
    const auto search = run(endpoints.searchDocuments("new TITLE", std::nullopt, 10));
    ASSERT_EQ(search.items.size(), 1u);
    EXPECT_EQ(search.items[0].passage, "New text é");
}

TEST_F(DocumentEndpointsTest, DocumentSearchMatchesTitlesAndFiltersByKind)
{
    // Two documents match. The next calls cut that to one, first through the limit and then
    // through the kind.
    EXPECT_EQ(run(endpoints.searchDocuments("budget", std::nullopt, 10)).items.size(), 2u);
    EXPECT_EQ(run(endpoints.searchDocuments("budget", std::nullopt, 1)).items.size(), 1u);
    const auto briefs = run(endpoints.searchDocuments("budget", "brief", 10));
    ASSERT_EQ(briefs.items.size(), 1u);
    EXPECT_EQ(briefs.items[0].id, "asset-demo-brief");
    // Wildcards in the text are taken literally.
    EXPECT_TRUE(run(endpoints.searchDocuments("%", std::nullopt, 10)).items.empty());
}

TEST_F(DocumentEndpointsTest, RewriteMakesTheNewDraftTheActionsAsset)
{
    EXPECT_EQ(run(endpoints.assets("task-demo-1", "act-demo-email")), std::optional<QString>("asset-demo-email"));
    EXPECT_EQ(run(endpoints.assets("task-demo-1", "act-none")), std::nullopt);

    // The reply names the task and action but not the new draft, which is why its id is looked up
    // again through assets().
    const auto rewrite = run(endpoints.rewriteAsset("asset-demo-email", "shorter"));
    EXPECT_EQ(rewrite, (DraftRewriteResult{"task-demo-1", "act-demo-email"}));
    const auto latest = run(endpoints.assets("task-demo-1", "act-demo-email"));
    ASSERT_TRUE(latest);
    EXPECT_NE(*latest, "asset-demo-email");
}

TEST_F(DocumentEndpointsTest, CancellingAGroundedDesignStopsItsRun)
{
    const QString id = QStringLiteral("asset-demo-design");
    // Read first to show that the run was going, so the failed state seen later comes from the
    // cancel.
    const auto before = run(endpoints.codebaseRunStatus(id));
    EXPECT_EQ(before.state, CodebaseRunStatusResponse::State::running);
    EXPECT_EQ(before.worker.reading.identity, "github.com/keldra-demo/shop");

    const auto cancelled = run(endpoints.cancelAssetGeneration(id));
    EXPECT_EQ(cancelled.id, id);
    // A cancelled asset is reported as "failed"; the phase "stopped" is what marks it as ended on
    // request.
    EXPECT_EQ(cancelled.processingStatus, "failed");
    ASSERT_TRUE(cancelled.progress);
    EXPECT_EQ(cancelled.progress->phase, "stopped");
    EXPECT_EQ(run(endpoints.codebaseRunStatus(id)).state, CodebaseRunStatusResponse::State::failed);

    // For this asset the server answers 404 rather than sending an empty status.
    EXPECT_EQ(serverErrorStatus([&] { run(endpoints.codebaseRunStatus("asset-demo-notes")); }), 404);
}

TEST_F(DocumentEndpointsTest, PlanEditsAreStoredWithThePlan)
{
    const auto plan = run(endpoints.taskPlan("task-demo-1"));
    EXPECT_EQ(plan.header.title, "Prepare the quarterly budget review");
    ASSERT_EQ(plan.actions.size(), 2u);
    EXPECT_EQ(plan.actions[0].type, TaskActionType::email);
    ASSERT_TRUE(plan.actionAssets);
    EXPECT_EQ(plan.actionAssets->at("act-demo-brief"), "asset-demo-brief");

    // The first edit gives the step an instruction and the second gives it only a stance, to see
    // whether edits of one step add up.
    PlanStepEdits edits;
    edits.instruction = "Keep it short";
    const auto edited = run(endpoints.editTaskPlan("task-demo-1", PlanHeaderEdits{std::nullopt, "Urgent", std::nullopt},
                                                  std::map<QString, PlanStepEdits>{{"act-demo-email", edits}}));
    PlanStepEdits more;
    more.stance = StepStance{std::nullopt, "Warm"};
    // Passing no header must leave the importance from the first edit alone, so it is still
    // "Urgent" on the reread.
    run(endpoints.editTaskPlan("task-demo-1", std::nullopt, std::map<QString, PlanStepEdits>{{"act-demo-email", more}}));

    const auto reread = run(endpoints.taskPlan("task-demo-1"));
    EXPECT_EQ(edited.header.importance, "Urgent");
    EXPECT_EQ(reread.header.importance, "Urgent");
    EXPECT_EQ(reread.header.context, plan.header.context);
    ASSERT_TRUE(reread.stepEdits);
    // Builds the expected sum of both edits: the instruction "Keep it short" and the warm stance.
    // If the second edit replaced the first, the instruction would be gone.
    edits.stance = more.stance;
    EXPECT_EQ(reread.stepEdits->at("act-demo-email"), edits);

    EXPECT_NO_THROW(run(endpoints.editPlanStep("task-demo-1", edits)));
    EXPECT_EQ(serverErrorStatus([&] { run(endpoints.taskPlan("task-unknown")); }), 404);
}

TEST_F(DocumentEndpointsTest, StanceRequestLeavesOutAbsentMembers)
{
    const QString path = QStringLiteral("/api/private/mobile/tasks/task-demo-1/operationalization/stances");
    const auto proposal = run(endpoints.stanceProposal("task-demo-1", StanceRequest{"act-demo-email", std::nullopt, false}));
    // Looks at the request that was sent: the absent member has no key at all, and at(0) throws if
    // nothing was recorded.
    EXPECT_EQ(server().requests("POST", path.toStdString()).at(0).body, R"({"actionId":"act-demo-email","regenerate":false})");
    EXPECT_EQ(proposal.documentType, "email");
    EXPECT_TRUE(proposal.reused);
    EXPECT_EQ(proposal.stances.size(), 2u);
}

} // namespace
