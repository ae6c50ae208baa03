/*
 * Exercises the document, generation, rewrite, plan and search handlers by looking each one up in
 * a Router and calling it directly with a chosen user id. The fixture gives a test its own
 * temporary store and a shape log seeded for demo-user, so no state carries over from test to
 * test. Requests go in through call(), and their effects are checked either with a further request
 * or with shapeRow(), which reads the row the shape log holds. Generated text is written in steps
 * that the tests drive themselves with advance() and finish(), so a half-written document can be
 * inspected without waiting or threads.
 */
#include "devserver/CreationRoutes.h"
#include "devserver/DocumentGenerations.h"
#include "devserver/DocumentRoutes.h"
#include "devserver/DraftWriter.h"
#include "devserver/GenerationRoutes.h"
#include "devserver/NotebookShapeRows.h"
#include "devserver/TrashRoutes.h"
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

// The document routes over a real store, called without HTTP so that any user can be named.
class DocumentRoutesTest : public ::testing::Test {
protected:
    // The shape log is filled from the store's assets, so the store has to be ready first; the
    // task rows are written by hand, and the plans are seeded after both.
    DocumentRoutesTest() : store(dataDir.path().toStdString()), shapes(store), generations(store, shapes)
    {
        addDocumentRoutes(router, store, shapes, generations);
        addGenerationRoutes(router, shapes, generations);
        addTrashRoutes(router, shapes);
        shapes.upsertMany("demo-user", "Asset", assetShapeRows(store, "demo-user"));
        // The writing tests expect the task title "Prepare the quarterly budget review" for
        // task-demo-1, which differs from the name given here, so changing one does not change the
        // other.
        shapes.upsertMany("demo-user", "Task", {{{"id", "task-demo-1"}, {"name", "Draft the budget slides"}},
                                                {{"id", "task-demo-2"}, {"name", "Redesign the checkout"}}});
        seedDemoPlans(shapes, "demo-user");
    }

    // The user id goes straight to the handler, with no token or header involved. A missing route
    // is recorded with ADD_FAILURE because a function that returns a value cannot use the fatal
    // assertions; the test then runs on with a default Reply.
    Reply call(const std::string& method, const std::string& path, const std::string& userId,
               const std::string& body = "", const httplib::Params& params = {})
    {
        const auto match = router.find(method, path);
        if (!match) {
            ADD_FAILURE() << "no route for " << method << " " << path;
            return {};
        }
        // This request is gone once call() returns, yet generate() runs a reply's produce function
        // after that. A handler's produce must therefore own whatever it needs from the request.
        httplib::Request http;
        http.method = method;
        http.path = path;
        http.body = body;
        http.params = params;
        return match->route->handler(RouteRequest{http, match->params, userId});
    }

    // The asset's shape row, column by column ("-" for null); empty when there is none.
    std::map<std::string, std::string> shapeRow(const std::string& id)
    {
        // The read is made as demo-user, so a row that belongs to someone else comes back as an
        // empty map. On such a map at() throws, while [] yields an empty string that looks just
        // like an empty column.
        const ShapeLog::Page page = shapes.read({"demo-user", "Asset", std::pair{std::string("id"), id}, {}}, -1, 1);
        std::map<std::string, std::string> row;
        if (!page.operations.empty()) {
            for (const auto& [column, value] : page.operations.front().value)
                row[column] = value.value_or("-");
        }
        return row;
    }

    // Starts a generation and reads its stream up to where it waits for the writing.
    std::string generate(const std::string& body)
    {
        // A reply can carry ready pieces, a produce function or both, and the two are joined in
        // that order. A produce call that has nothing to give adds an empty string, so a stream
        // that ends early is simply shorter.
        const Reply reply = call("POST", "/api/private/mobile/assets/generate", "demo-user", body);
        std::string stream;
        for (const std::string& piece : reply.pieces)
            stream += piece;
        // A live stream: what comes before the writing (the acceptance, "started", two steps).
        for (int i = 0; reply.produce && i < 3; ++i)
            stream += reply.produce().value_or("");
        return stream;
    }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the store opens in it and must outlast it, and generations is constructed from the store and
    // the shape log above it.
    QTemporaryDir dataDir;
    Store store;
    ShapeLog shapes;
    DocumentGenerations generations;
    Router router;
};

// Every request in the table is made three times: by another user, by the owner, and by the owner
// with an id that does not exist. The first and last must both give 404, so an outsider cannot
// tell a foreign document from a missing one.
TEST_F(DocumentRoutesTest, OtherUsersAndUnknownIdsAreNotFound)
{
    struct Case {
        std::string method;
        std::string path;
        std::string body;
    };
    const std::vector<Case> cases = {
        {"GET", "/api/private/mobile/assets/asset-demo-email", ""},
        {"PUT", "/api/private/mobile/assets/asset-demo-email", R"({"title":"x"})"},
        {"PUT", "/api/private/mobile/assets/asset-demo-email", R"({"emailHeaders":{"cc":"x"}})"},
        {"PUT", "/api/private/mobile/assets/asset-demo-email/favorite", R"({"isFavorite":true})"},
        {"POST", "/api/private/mobile/assets/asset-demo-email/rewrite", R"({"kind":"short"})"},
        {"POST", "/api/private/mobile/assets/asset-demo-design/cancel", "{}"},
        {"GET", "/api/private/mobile/assets/asset-demo-design/codebase-run", ""},
        {"GET", "/api/private/mobile/tasks/task-demo-1/plan", ""},
        {"PATCH", "/api/private/mobile/tasks/task-demo-1/plan", "{}"},
        {"PATCH", "/api/private/mobile/tasks/task-demo-1/step", "{}"},
        {"POST", "/api/private/mobile/tasks/task-demo-1/operationalization/stances", R"({"regenerate":false})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path);
        EXPECT_EQ(call(c.method, c.path, "someone-else", c.body).status, 404);
        // The 200 shows that the path and body are acceptable, so the 404 before it comes from the
        // user and not from a malformed request.
        EXPECT_EQ(call(c.method, c.path, "demo-user", c.body).status, 200);
        std::string missing = c.path;
        // Turns asset-demo-email into asset-none-email. A path added to the table must contain
        // "-demo-", otherwise find gives npos and replace throws.
        missing.replace(missing.find("-demo-"), 6, "-none-");
        EXPECT_EQ(call(c.method, missing, "demo-user", c.body).status, 404);
    }
    // Another user's lists and searches are empty, not the demo user's.
    const auto list = call("GET", "/api/private/mobile/assets", "someone-else", "", {{"taskId", "task-demo-1"}});
    EXPECT_EQ(ordered_json::parse(list.body)["items"].size(), 0u);
    const auto search = call("GET", "/api/private/mobile/documents/search", "someone-else", "", {{"q", ""}, {"limit", "5"}});
    EXPECT_EQ(ordered_json::parse(search.body)["items"].size(), 0u);
}

// A new document of a kind of writing the asset kinds know is filed as that kind; other tags, and
// e-mails and notebooks, keep the type they were sent with.
TEST_F(DocumentRoutesTest, ANewDocumentOfAKnownKindIsFiledAsThatKind)
{
    // The fixture does not add the creation routes. They are given this local object, so they
    // should be called only while the test body is running.
    NotebookShapeRows notebooks(shapes);
    addCreationRoutes(router, store, shapes, notebooks);
    // The tag decides only when the type sent is "document": "brief" turns it into a brief, while
    // "campaign" and an empty tag leave it a document.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"title":"New Brief","content":"","assetType":"document","tags":"brief"})", "brief"},
        {R"({"title":"New Slides","content":"","assetType":"document","tags":"slides"})", "slides"},
        {R"({"title":"New Campaign","content":"","assetType":"document","tags":"campaign"})", "document"},
        {R"({"title":"New Document","content":"","assetType":"document","tags":""})", "document"},
        {R"({"title":"New Email","content":"","assetType":"email","tags":"email"})", "email"},
    };
    for (const auto& [body, kind] : cases) {
        SCOPED_TRACE(body);
        const Reply created = call("POST", "/api/private/mobile/assets", "demo-user", body);
        ASSERT_EQ(created.status, 200);
        const ordered_json reply = ordered_json::parse(created.body);
        EXPECT_EQ(reply["assetType"], kind);
        // Fetching the new id again shows that the kind was stored with the asset and not merely
        // put into the creation reply.
        const auto detail = ordered_json::parse(
            call("GET", "/api/private/mobile/assets/" + reply["id"].get<std::string>(), "demo-user").body);
        EXPECT_EQ(detail["assetType"], kind);
    }
}

// The requests are made by the owner on documents and tasks that exist, so a 400 can only be about
// the body or the query.
TEST_F(DocumentRoutesTest, BodiesAndQueriesThatDoNotFitAreRefused)
{
    const std::string asset = "/api/private/mobile/assets/asset-demo-email";
    const std::string task = "/api/private/mobile/tasks/task-demo-1";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {asset, "not json"},
        {asset, "[]"},
        {asset, "{}"},
        {asset, R"({"content":5})"},
        {asset, R"({"emailHeaders":{"to":["a"]}})"},
        {asset + "/favorite", R"({"isFavorite":"yes"})"},
        {asset + "/rewrite", "{}"},
        {asset + "/cancel", ""},
        {task + "/plan", R"({"header":{"importance":1}})"},
        {task + "/plan", R"({"steps":{"a":{"requirements":"x"}}})"},
        {task + "/step", R"({"stance":{"option":true}})"},
        {task + "/operationalization/stances", R"({"actionId":"a"})"},
    };
    for (const auto& [path, body] : cases) {
        // The table holds no method, so it is derived from the path: /plan and /step are patched,
        // the bare asset and /favorite are put, and /rewrite, /cancel and /stances are posted. A
        // new path with another method needs its own branch here.
        const std::string method = path.ends_with("/plan") || path.ends_with("/step") ? "PATCH"
            : path == asset || path.ends_with("/favorite")                            ? "PUT"
                                                                                      : "POST";
        const Reply reply = call(method, path, "demo-user", body);
        EXPECT_EQ(reply.status, 400) << path << " " << body;
        // The error must not repeat what was sent. The empty body is left out because searching
        // for an empty string matches at position 0 in any text, so the check would fail whatever
        // the reply says.
        if (!body.empty()) {
            EXPECT_EQ(reply.body.find(body), std::string::npos) << "the error quotes the body";
        }
    }
    // The three queries lack q, ask for a limit of zero, and give a limit with trailing text; "5x"
    // must be refused and not read as 5.
    for (const httplib::Params& params : {httplib::Params{{"limit", "5"}}, httplib::Params{{"q", "a"}, {"limit", "0"}},
                                          httplib::Params{{"q", "a"}, {"limit", "5x"}}})
        EXPECT_EQ(call("GET", "/api/private/mobile/documents/search", "demo-user", "", params).status, 400);
}

// A plan lives in the Asset shape as a row named "plan-" plus the task id, with its header text in
// the content column and the step edits in the data column, both as JSON.
TEST_F(DocumentRoutesTest, APlanIsServedFromItsTasksRowAndItsEditsGoIntoThatRow)
{
    const std::string plan = "/api/private/mobile/tasks/task-demo-2/plan";
    const auto served = ordered_json::parse(call("GET", plan, "demo-user").body);
    EXPECT_EQ(served["header"]["title"], "Redesign the checkout");
    EXPECT_EQ(served["header"]["importance"], "Checkout completion drives revenue.");
    EXPECT_EQ(served["actions"][0]["id"], "act-demo-design");
    const auto before = shapeRow("plan-task-demo-2");
    EXPECT_EQ(before.at("assetType"), "taskplan");
    EXPECT_EQ(before.at("taskId"), "task-demo-2");

    // The null context does not erase anything: the row still has its context sentence afterwards,
    // and only the importance is replaced.
    const auto edited = call("PATCH", plan, "demo-user",
                             R"({"header":{"importance":"It pays.","context":null},"steps":{"act-demo-design":{"type":"brief"}}})");
    ASSERT_EQ(edited.status, 200);
    const auto row = shapeRow("plan-task-demo-2");
    // ordered_json compares objects in key order, so context has to be written before importance
    // for this to match.
    EXPECT_EQ(ordered_json::parse(row.at("content")),
              ordered_json::parse(R"({"context":"Customers drop out on the second checkout page.","importance":"It pays."})"));
    EXPECT_EQ(ordered_json::parse(row.at("data"))["stepEdits"], ordered_json::parse(R"({"act-demo-design":{"type":"brief"}})"));
    // An edit has to change the version, since a reader comparing versions would otherwise take
    // the old plan for the current one.
    EXPECT_NE(row.at("detailVersion"), before.at("detailVersion"));
    EXPECT_EQ(row.at("title"), "Redesign the checkout");
    // What the route answers and what the row now holds are one plan.
    EXPECT_EQ(ordered_json::parse(edited.body), ordered_json::parse(call("GET", plan, "demo-user").body));
    EXPECT_EQ(call("GET", "/api/private/mobile/tasks/task-none/plan", "demo-user").status, 404);
}

// The second request sends only the stance, and the reply still holds the instruction and
// requirements from the first. Keys that are absent leave the stored edits alone.
TEST_F(DocumentRoutesTest, StepEditsAccumulate)
{
    const std::string step = "/api/private/mobile/tasks/task-demo-2/step";
    call("PATCH", step, "demo-user", R"({"instruction":"Keep the summary","requirements":["Mobile first"]})");
    const auto reply = call("PATCH", step, "demo-user", R"({"stance":{"option":"Bold"}})");
    EXPECT_EQ(ordered_json::parse(reply.body),
              ordered_json::parse(R"({"step":{"instruction":"Keep the summary","requirements":["Mobile first"],
                                          "stance":{"option":"Bold"}}})"));
}

// Four writes leave demo-user with two assets, because the id decides between adding and
// replacing, and the owner decides whether a replacement is allowed.
TEST_F(DocumentRoutesTest, GeneratedAssetsJoinTheirUsersListUnderTheRequestedId)
{
    createGeneratedAsset(store, "demo-user", "gen-1", "task-demo-9", "act-9", "Launch note", "Text");
    createGeneratedAsset(store, "demo-user", "gen-2", "task-demo-9", "act-9", "Launch note", "Text");
    // The same owner and id replace the content, so the list stays at two items and gen-1 reads
    // "Text again".
    createGeneratedAsset(store, "demo-user", "gen-1", "task-demo-9", "act-9", "Launch note", "Text again");
    // The id is taken by another user, so this write must change nothing: the owner's text stays,
    // and someone-else gets a 404 for gen-1.
    createGeneratedAsset(store, "someone-else", "gen-1", "task-x", "act-x", "Not theirs", "Overwritten");
    const auto list = call("GET", "/api/private/mobile/assets", "demo-user", "",
                           {{"taskId", "task-demo-9"}, {"actionId", "act-9"}});
    ASSERT_EQ(ordered_json::parse(list.body)["items"].size(), 2u);
    const auto detail = ordered_json::parse(call("GET", "/api/private/mobile/assets/gen-1", "demo-user").body);
    EXPECT_EQ(detail["content"], "Text again");
    EXPECT_EQ(detail["data"]["taskId"], "task-demo-9");
    EXPECT_EQ(call("GET", "/api/private/mobile/assets/gen-1", "someone-else").status, 404);
}

// Tests that need another asset id replace the five characters "gen-1", which must therefore occur
// just once in this text.
constexpr const char* briefRequest
    = R"({"assetId":"gen-1","taskId":"task-demo-1","actionId":"act-9","actionType":"brief","actionTitle":"Launch note"})";

// Follows one run to its end and cancels another halfway, reading the row after the steps to see
// what a client following the shape would see.
TEST_F(DocumentRoutesTest, AGenerationWritesItsDocumentParagraphByParagraphAndAStopKeepsWhatWasWritten)
{
    // The row appears as soon as the route has been called, before anything is read from the
    // stream.
    call("POST", "/api/private/mobile/assets/generate", "demo-user", briefRequest);
    EXPECT_EQ(shapeRow("gen-1")["processingStatus"], "pending");
    // A missing row would read as an empty string here too; the pending status checked just before
    // rules that out.
    EXPECT_EQ(shapeRow("gen-1")["content"], "");

    // The writer gives the same text for the same request, so the result can be computed
    // beforehand. The task title is not part of the request, which names the task by id alone.
    const std::string whole = draftText({"brief", "Launch note", "Prepare the quarterly budget review"});
    std::vector<std::string> seen;
    // The step that completes the text returns 0 and ends the loop, so its content is not
    // collected. That is why each collected text must be strictly shorter than the whole one.
    while (generations.advance() > 0)
        seen.push_back(shapeRow("gen-1")["content"]);
    ASSERT_GE(seen.size(), 3u);
    for (const std::string& partial : seen) {
        // Being a prefix of the final text means that a step only appends and never rewrites what
        // a reader has already seen.
        EXPECT_TRUE(whole.starts_with(partial)) << partial;
        EXPECT_LT(partial.size(), whole.size());
    }
    EXPECT_EQ(shapeRow("gen-1")["content"], whole);
    EXPECT_EQ(shapeRow("gen-1")["processingStatus"], "done");
    // "-" stands for null: a finished run leaves no progress behind, unlike the stopped run
    // further down.
    EXPECT_EQ(shapeRow("gen-1")["progress"], "-");

    // A second run is stopped after two paragraphs: the row keeps them and nothing more is written.
    std::string again = briefRequest;
    again.replace(again.find("gen-1"), 5, "gen-2");
    call("POST", "/api/private/mobile/assets/generate", "demo-user", again);
    generations.advance();
    generations.advance();
    const std::string written = shapeRow("gen-2")["content"];
    EXPECT_EQ(shapeRow("gen-2")["processingStatus"], "processing");
    EXPECT_EQ(call("POST", "/api/private/mobile/assets/gen-2/cancel", "demo-user", "{}").status, 200);
    // finish() would complete a run that is still going, so unchanged content after it proves that
    // the cancel ended this one for good.
    generations.finish();
    EXPECT_EQ(shapeRow("gen-2")["content"], written);
    // A stopped run has the status "failed"; it is the "stopped" phase in progress that says it
    // was ended on request.
    EXPECT_EQ(shapeRow("gen-2")["processingStatus"], "failed");
    EXPECT_EQ(shapeRow("gen-2")["progress"], R"({"phase":"stopped"})");
    // The run was made under gen-2 and still matches the text computed for gen-1's request, so the
    // asset id has no influence on the words.
    EXPECT_EQ(written, whole.substr(0, written.size())) << "the same request writes the same text";
}

// The client names each new document; a generation under a name already taken is refused and
// writes nothing over the document that has it.
TEST_F(DocumentRoutesTest, AGenerationUnderAnAssetIdAlreadyTakenIsRefused)
{
    ASSERT_EQ(call("POST", "/api/private/mobile/assets/generate", "demo-user", briefRequest).status, 200);
    // One step is taken so that gen-1 has some text and is still being written when the second
    // request for it arrives.
    generations.advance();
    const std::string written = shapeRow("gen-1")["content"];
    std::string seeded = briefRequest;
    seeded.replace(seeded.find("gen-1"), 5, "asset-demo-brief");
    // Two kinds of taken id are tried: one from a generation still under way, and one from an
    // asset that was there from the start.
    for (const std::string& again : {std::string(briefRequest), seeded}) {
        const Reply reply = call("POST", "/api/private/mobile/assets/generate", "demo-user", again);
        EXPECT_EQ(reply.status, 409) << again;
        EXPECT_EQ(ordered_json::parse(reply.body)["code"], "ASSET_EXISTS");
    }
    generations.finish();
    // The first run carries on after the refusals and its text grows, so the earlier text is
    // compared as a beginning and not for equality.
    EXPECT_TRUE(shapeRow("gen-1")["content"].starts_with(written));
    EXPECT_EQ(shapeRow("asset-demo-brief")["title"], "Quarterly budget brief");
}

// The other tests compute their expected text with draftText, which works only if equal requests
// give equal text. Each of the three variants changes a single field, so kind, title and task
// title are each shown to matter.
TEST_F(DocumentRoutesTest, TheWriterGivesOneTextPerRequest)
{
    const DraftRequest brief{"brief", "Launch note", "Ship the app"};
    EXPECT_EQ(draftText(brief), draftText(brief));
    for (const DraftRequest& other : {DraftRequest{"report", "Launch note", "Ship the app"},
             DraftRequest{"brief", "Launch plan", "Ship the app"}, DraftRequest{"brief", "Launch note", "Ship it"}})
        EXPECT_NE(draftText(other), draftText(brief)) << other.kind << " " << other.title << " " << other.taskTitle;
    EXPECT_TRUE(draftText(brief).starts_with("# Launch note\n\n"));
    // An e-mail opens with a greeting where a brief has its title as a heading, and an empty task
    // title is accepted.
    EXPECT_TRUE(draftText({"email", "Reply to Sam", ""}).starts_with("Hi,\n\n"));
}

// The rewrite keeps the title, task and action of the original and changes only the kind. The
// original stays, so the action then has two documents.
TEST_F(DocumentRoutesTest, ARewriteIsANewDraftWrittenInTheAskedKind)
{
    const Reply reply = call("POST", "/api/private/mobile/assets/asset-demo-brief/rewrite", "demo-user", R"({"kind":"report"})");
    ASSERT_EQ(reply.status, 200);
    // The reply gives the task and action but not the new document's id, so the draft has to be
    // looked up through the list.
    EXPECT_EQ(ordered_json::parse(reply.body), (ordered_json{{"taskId", "task-demo-1"}, {"actionId", "act-demo-brief"}}));
    generations.finish();
    const auto list = ordered_json::parse(call("GET", "/api/private/mobile/assets", "demo-user", "",
        {{"taskId", "task-demo-1"}, {"actionId", "act-demo-brief"}}).body)["items"];
    ASSERT_EQ(list.size(), 2u);
    // The list is expected to put the newest document first, so item 0 is the draft and not the
    // brief it came from.
    const auto draft = ordered_json::parse(call("GET", "/api/private/mobile/assets/" + list[0]["id"].get<std::string>(), "demo-user").body);
    EXPECT_EQ(draft["assetType"], "report");
    EXPECT_EQ(draft["content"], draftText({"report", "Quarterly budget brief", "Prepare the quarterly budget review"}));
    EXPECT_EQ(draft["processingStatus"], "done");
}

TEST_F(DocumentRoutesTest, ScriptedGenerationFaultsBreakTheStreamBeforeItStarts)
{
    // For each fault, written says whether the document's row exists once the run is over, and
    // longestLine is the least length the longest line of the stream must reach, with 0 for no
    // demand.
    struct Case {
        GenerationFault::Kind kind;
        bool written;
        std::size_t longestLine;
    };
    const Case cases[] = {
        {GenerationFault::Kind::errorEvent, false, 0},
        {GenerationFault::Kind::endBeforeStarted, true, 0},
        {GenerationFault::Kind::longLine, true, 1'048'576},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string id = "fault-" + std::to_string(++n);
        std::string body = briefRequest;
        body.replace(body.find("gen-1"), 5, id);
        // The fault has to be set before the request, because it is the next generation that takes
        // it.
        generations.scriptFault({c.kind});
        const std::string stream = generate(body);
        SCOPED_TRACE(id);
        std::size_t longest = 0;
        std::size_t start = 0;
        // Only lines closed by a newline are measured, and the newline is not counted.
        for (std::size_t end = stream.find('\n'); end != std::string::npos; start = end + 1, end = stream.find('\n', start))
            longest = std::max(longest, end - start);
        // Means "at least longestLine" while letting 0 pass for an empty stream: 1,048,576 + 1 is
        // greater than 1,048,576, but 1,048,575 + 1 is not.
        EXPECT_GT(longest + 1, c.longestLine);
        const std::size_t started = stream.find(R"("type":"started")");
        const std::size_t error = stream.find(R"("type":"error")");
        EXPECT_TRUE(c.kind == GenerationFault::Kind::longLine ? started != std::string::npos : started == std::string::npos);
        EXPECT_EQ(error != std::string::npos, c.kind == GenerationFault::Kind::errorEvent);
        generations.finish();
        // endBeforeStarted breaks only the stream: the reader never sees "started", yet the
        // document is written. With errorEvent no row is left at all.
        EXPECT_EQ(!shapeRow(id).empty(), c.written);
    }
    // This body also shows that the action's id, type and title may be left out of a request.
    EXPECT_NE(generate(R"({"assetId":"after","taskId":"t"})").find(R"("type":"started")"), std::string::npos)
        << "a fault is used once";
}

// The row carries values the store does not have, so a save has to change the row in place;
// rebuilding it from the store would drop them.
TEST_F(DocumentRoutesTest, SavesReachTheShapeRowWithoutLosingWhatOnlyTheRowHolds)
{
    // Written straight into the shape log, past the routes, so that only the row knows the editor
    // state and the Gmail draft.
    shapes.update("demo-user", "Asset", {{"id", "asset-demo-email"}, {"contentHistory", R"({"root":{"children":[]}})"},
        {"data", R"({"taskId":"task-demo-1","gmailDraft":{"draftId":"r1"}})"}});
    // Only cc is sent. The recipient already there must stay, and so must the editor state,
    // because the text has not changed.
    call("PUT", "/api/private/mobile/assets/asset-demo-email", "demo-user", R"({"emailHeaders":{"cc":"lee@example.com"}})");
    const auto data = ordered_json::parse(shapeRow("asset-demo-email")["data"]);
    EXPECT_EQ(data["gmailDraft"]["draftId"], "r1");
    EXPECT_EQ(data["emailHeaders"]["cc"], "lee@example.com");
    EXPECT_EQ(data["emailHeaders"]["to"], "dana@example.com");
    EXPECT_NE(shapeRow("asset-demo-email")["contentHistory"], "-");

    call("PUT", "/api/private/mobile/assets/asset-demo-email", "demo-user", R"({"content":"New text"})");
    EXPECT_EQ(shapeRow("asset-demo-email")["content"], "New text");
    EXPECT_EQ(shapeRow("asset-demo-email")["contentHistory"], "-") << "the saved text replaces the editor state";

    // Archiving records the outcome the document reads; moving back clears it.
    call("POST", "/api/private/mobile/assets/asset-demo-email/archive", "demo-user");
    // The archived state is kept twice, inside the data JSON and in the draftState column, and
    // both have to be set together.
    EXPECT_EQ(ordered_json::parse(shapeRow("asset-demo-email")["data"])["draftOutcome"]["state"], "archived");
    EXPECT_EQ(shapeRow("asset-demo-email")["draftState"], "archived");
    call("DELETE", "/api/private/mobile/assets/asset-demo-email/archive", "demo-user");
    EXPECT_FALSE(ordered_json::parse(shapeRow("asset-demo-email")["data"]).contains("draftOutcome"));
    // Clearing the outcome removes that one key, and the rest of data stays as it was.
    EXPECT_EQ(ordered_json::parse(shapeRow("asset-demo-email")["data"])["gmailDraft"]["draftId"], "r1");

    // The result tells whether the text was written: true for the owner's asset, false when the
    // user named does not own it.
    EXPECT_TRUE(writeAssetContent(store, shapes, "demo-user", "asset-demo-email", "From elsewhere"));
    EXPECT_EQ(shapeRow("asset-demo-email")["content"], "From elsewhere");
    EXPECT_FALSE(writeAssetContent(store, shapes, "someone-else", "asset-demo-email", "Not theirs"));
}

} // namespace
