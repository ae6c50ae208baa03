/*
 * Drives the notebook routes of a running DevServer through a real HTTP client on the loopback
 * address and checks their replies. What the routes leave behind is mostly checked in the server's
 * shape log, which the tests read directly instead of through a route. Columns there are optional
 * strings, so numbers, times and stored JSON are compared as text. Ids, revisions and attempts
 * taken from one reply are sent in later requests, so the statements within a test depend on their
 * order.
 */
#include "devserver/DevServer.h"
#include "devserver/NotebookRunRoutes.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

using keldra::devserver::DevServer;
using nlohmann::ordered_json;

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own server over its own
// temporary folder, and no rows or revisions carry over.
class NotebookCellRoutesTest : public ::testing::Test {
protected:
    NotebookCellRoutesTest()
    {
        // The client below is built from server.port(), so the server is started first.
        server.start();
        // The token stands for demo-user, the same user whose rows rows() reads. With another user
        // here the writes would not show up there.
        server.acceptToken("owner-token", "demo-user");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
    }

    // The path is what follows the notebook, such as "/cells". A refusal such as 409 is still a
    // response with a status and body; only a failed exchange leaves the result without one.
    httplib::Result post(const std::string& path, const std::string& body)
    {
        return client->Post("/api/private/mobile/notebooks/nb-1" + path, {{"Authorization", "Bearer owner-token"}}, body,
                            "application/json");
    }

    // The live rows of the notebook in a table, each as its columns.
    std::vector<keldra::devserver::ShapeLog::Row> rows(const std::string& table)
    {
        // Deleted rows come back too, with deletedAt set. A row appears once, in its present
        // state, however often it was written: the run test reads element 0 as queued, then
        // claimed, then ok.
        const auto page = server.shapeLog().read(
            {"demo-user", table, std::pair{std::string("assetId"), std::string("nb-1")}, {}}, -1, 1000);
        std::vector<keldra::devserver::ShapeLog::Row> found;
        for (const auto& operation : page.operations)
            found.push_back(operation.value);
        return found;
    }

    // The live cells' ids in order, each with its revision.
    std::vector<std::string> cellOrder()
    {
        auto cells = rows("NotebookCell");
        // Deleting a cell sets its deletedAt and keeps the row, so deleted cells have to be
        // dropped here. at() throws on an absent column, so inserted rows must carry deletedAt,
        // null while the cell is live.
        std::erase_if(cells, [](const auto& row) { return row.at("deletedAt").has_value(); });
        // A cell's place is the text order of its orderKey, not the order in which the log returns
        // the rows.
        std::sort(cells.begin(), cells.end(), [](const auto& a, const auto& b) { return *a.at("orderKey") < *b.at("orderKey"); });
        // An entry is the source, an at sign and the revision: source A at revision 2 reads A@2.
        // Ids are made by the server, so an expectation could not spell them out.
        std::vector<std::string> order;
        for (const auto& cell : cells)
            order.push_back(*cell.at("source") + "@" + *cell.at("revision"));
        return order;
    }

    // Despite its name, afterId is a piece of JSON pasted into the op: either empty, or a whole
    // member with its trailing comma, such as "afterId": null, and a space. The source is pasted
    // in unescaped, so it must hold no quotes or backslashes.
    std::string insert(const std::string& afterId, const std::string& source)
    {
        const auto reply = post("/cells", R"({"ops": [{"op": "insert", )" + afterId + R"("kind": "python", "source": ")"
                                              + source + R"("}]})");
        // A reply without a written id yields null here, and get throws, so the test ends at the
        // insert and not at a later, puzzling comparison.
        return ordered_json::parse(reply->body)["written"][0]["id"].get<std::string>();
    }

    // Members are destroyed in reverse order, so the client goes first, then the server, and the
    // folder is removed only once the server no longer uses it.
    QTemporaryDir data;
    DevServer server{DevServer::Options{std::filesystem::path(data.path().toStdString()), 0}};
    std::unique_ptr<httplib::Client> client;
};

// Ids come back in the order of the ops: a new one for the insert, the given one for the update.
// The test creates neither c-1 nor c-2, yet the request is accepted, so an unknown id is not
// refused.
TEST_F(NotebookCellRoutesTest, CellOpsAnswerOneWrittenIdEach)
{
    const auto reply = post("/cells", R"({"ops": [{"op": "insert", "afterId": "c-1", "kind": "chart", "source": "{}"},
        {"op": "update", "id": "c-2", "revision": 3, "source": "x"}]})");
    ASSERT_EQ(reply->status, 200);
    const ordered_json written = ordered_json::parse(reply->body)["written"];
    ASSERT_EQ(written.size(), 2u);
    // rfind with position 0 can match only at the start, so a result of 0 means "begins with
    // cell_".
    EXPECT_EQ(written[0]["id"].get<std::string>().rfind("cell_", 0), 0u);
    EXPECT_EQ(written[1]["id"], "c-2");
    // An empty list of ops is a valid request that writes nothing, unlike a missing list, which is
    // refused below.
    EXPECT_EQ(ordered_json::parse(post("/cells", R"({"ops": []})")->body)["written"], ordered_json::array());

    // In turn: a body that is no object, no ops, an unknown op, a delete without an id, and an op
    // that is no object.
    for (const char* refused : {"[]", "{}", R"({"ops": [{"op": "rename", "id": "c"}]})", R"({"ops": [{"op": "delete"}]})",
                                R"({"ops": [3]})"})
        EXPECT_EQ(post("/cells", refused)->status, 400) << refused;
    // This goes past post() to leave out the Authorization header.
    EXPECT_EQ(client->Post("/api/private/mobile/notebooks/nb-1/cells", R"({"ops": []})", "application/json")->status, 401);
}

TEST_F(NotebookCellRoutesTest, CellOpsWriteTheNotebooksCellRows)
{
    // A missing afterId appends, while an explicit null puts the cell first. The order grows as b,
    // then a b, then a b d, and c placed after b gives a b c d.
    const std::string b = insert("", "b");
    const std::string a = insert(R"("afterId": null, )", "a");
    const std::string d = insert("", "d");
    insert(R"("afterId": ")" + b + R"(", )", "c");
    EXPECT_EQ(cellOrder(), (std::vector<std::string>{"a@1", "b@1", "c@1", "d@1"}));

    // Update and move must quote the current revision and raise it, so a and d go from 1 to 2. The
    // view op quotes none and raises none, so b stays at 1.
    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "update", "id": ")" + a + R"(", "revision": 1, "source": "A"},
        {"op": "move", "id": ")" + d + R"(", "revision": 1, "afterId": null},
        {"op": "view", "id": ")" + b + R"(", "metadata": {"collapsed": "output"}}]})")->status, 200);
    EXPECT_EQ(cellOrder(), (std::vector<std::string>{"d@2", "A@2", "b@1", "c@1"}));

    // The delete alone would pass, as b is still at revision 1, but a is already at 2. The stale
    // second op refuses the whole request, and b surviving shows that ops are not applied one by
    // one.
    const auto conflict = post("/cells", R"({"ops": [{"op": "delete", "id": ")" + b + R"(", "revision": 1},
        {"op": "update", "id": ")" + a + R"(", "revision": 1, "source": "lost"}]})");
    EXPECT_EQ(conflict->status, 409);
    EXPECT_EQ(ordered_json::parse(conflict->body)["code"], "conflict");
    EXPECT_EQ(cellOrder(), (std::vector<std::string>{"d@2", "A@2", "b@1", "c@1"})) << "a refused request writes nothing";

    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "delete", "id": ")" + b + R"(", "revision": 1}]})")->status, 200);
    EXPECT_EQ(cellOrder(), (std::vector<std::string>{"d@2", "A@2", "c@1"}));
    // cellOrder() hides deleted cells, so the row of b is looked up in the full table. It still
    // has the fold set before its deletion.
    for (const auto& cell : rows("NotebookCell")) {
        if (*cell.at("id") == b) {
            EXPECT_EQ(cell.at("metadata"), R"({"collapsed":"output"})");
        }
    }
}

TEST_F(NotebookCellRoutesTest, FoldsAndRestoresKeepToTheirColumns)
{
    // The row is written straight into the log to start from a known revision, known times and a
    // metadata key that the view op does not know about.
    server.shapeLog().upsert("demo-user", "NotebookCell",
                             {{"id", "c-1"}, {"assetId", "nb-1"}, {"orderKey", "a0"}, {"kind", "python"}, {"source", "x"},
                              {"revision", "3"}, {"metadata", R"({"keep":1})"}, {"updatedBy", "u"},
                              {"createdAt", "2026-01-01T00:00:00Z"}, {"updatedAt", "2026-01-01T00:00:00Z"}});
    // Each call reads the log again, so an expectation sees the row as the last request left it,
    // deleted or not.
    const auto cell = [this] { return rows("NotebookCell").at(0); };

    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "view", "id": "c-1", "metadata": {"collapsed": "both"}}]})")->status, 200);
    // The view op merges into the stored metadata, so keep survives. Comparing ordered_json also
    // compares the order of keys, so keep has to come first.
    EXPECT_EQ(ordered_json::parse(*cell().at("metadata")), (ordered_json{{"keep", 1}, {"collapsed", "both"}}));
    // A fold is not a change of the cell: its outputs stay current.
    EXPECT_EQ(cell().at("revision"), "3");
    EXPECT_EQ(cell().at("updatedAt"), "2026-01-01T00:00:00Z");
    // A null value removes the key instead of storing a null.
    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "view", "id": "c-1", "metadata": {"collapsed": null}}]})")->status, 200);
    EXPECT_EQ(ordered_json::parse(*cell().at("metadata")), (ordered_json{{"keep", 1}}));
    // A view op that names nothing to change is refused.
    EXPECT_EQ(post("/cells", R"({"ops": [{"op": "view", "id": "c-1", "metadata": {}}]})")->status, 400);

    // Revision 3 is accepted only because the two folds left it alone. The delete itself counts as
    // a change: it raises the revision to 4 and moves updatedAt.
    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "delete", "id": "c-1", "revision": 3}]})")->status, 200);
    EXPECT_TRUE(cell().at("deletedAt").has_value());
    EXPECT_EQ(cell().at("revision"), "4");
    EXPECT_NE(cell().at("updatedAt"), "2026-01-01T00:00:00Z");
    // Revision 4 is the current one, so the refusal comes from the deletion and not from a stale
    // revision.
    EXPECT_EQ(post("/cells", R"({"ops": [{"op": "update", "id": "c-1", "revision": 4, "source": "y"}]})")->status, 409)
        << "a deleted cell takes no edit";
    // A restore is checked against the revision like an edit: 3 is stale, 4 is current, and
    // success moves the cell to 5.
    EXPECT_EQ(post("/cells", R"({"ops": [{"op": "restore", "id": "c-1", "revision": 3}]})")->status, 409);
    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "restore", "id": "c-1", "revision": 4}]})")->status, 200);
    EXPECT_FALSE(cell().at("deletedAt").has_value());
    EXPECT_EQ(cell().at("revision"), "5");
    ASSERT_EQ(post("/cells", R"({"ops": [{"op": "restore", "id": "c-1", "revision": 5}]})")->status, 200);
    EXPECT_EQ(cell().at("revision"), "5") << "restoring a live cell writes nothing";
}

TEST_F(NotebookCellRoutesTest, BuildAgainMakesTheBuildWait)
{
    // The key next to notebookBuild is there to show that the route changes the build state inside
    // workSummary without replacing the rest.
    server.shapeLog().upsert("demo-user", "Asset",
                             {{"id", "nb-1"}, {"workSummary", R"({"other":1,"notebookBuild":{"state":"stopped"}})"}});
    const auto reply = post("/build/again", "{}");
    ASSERT_EQ(reply->status, 200);
    EXPECT_EQ(ordered_json::parse(reply->body), ordered_json::object());
    // The notebook is itself the Asset row, so it is matched by id. rows() filters on assetId and
    // would not fit.
    const auto page = server.shapeLog().read({"demo-user", "Asset", std::pair{std::string("id"), std::string("nb-1")}, {}}, -1, 1);
    const ordered_json summary = ordered_json::parse(*page.operations.front().value.at("workSummary"));
    EXPECT_EQ(summary["other"], 1);
    EXPECT_EQ(summary["notebookBuild"]["state"], "waiting");
    // No row is written for nb-2, so there is no build to restart. The path is spelled out because
    // post() is tied to nb-1.
    EXPECT_EQ(client->Post("/api/private/mobile/notebooks/nb-2/build/again", {{"Authorization", "Bearer owner-token"}}, "{}",
                           "application/json")->status,
              404);
}

TEST_F(NotebookCellRoutesTest, RunWritesReachTheNotebookRows)
{
    const auto session = post("/session", R"({"deviceId": "dev", "imageDigest": "sha256:1"})");
    const std::string sessionId = ordered_json::parse(session->body)["sessionId"].get<std::string>();
    // The run is queued by a direct call on the server, with a snapshot of the cell. The name,
    // revision and cell id given here turn up in the rows checked at the end.
    const std::string runId = server.notebookRuns().queue("nb-1", ordered_json::parse(
        R"([{"order": 0, "cellId": "c1", "name": "sales", "kind": "code", "revision": 4, "sourceHash": "h", "source": "x"}])"));
    ASSERT_EQ(rows("NotebookRun").size(), 1u);
    EXPECT_EQ(rows("NotebookRun")[0].at("status"), "queued");

    // Claiming hands out the attempt id that the later execution and finish writes carry.
    const std::string attempt = ordered_json::parse(post("/runs/claim", R"({"deviceId": "dev"})")->body)["attemptId"];
    EXPECT_EQ(rows("NotebookRun")[0].at("status"), "claimed");
    // The report names no cell: order 0 ties it to the queued entry, from which the execution row
    // takes cellId c1 and revision 4.
    const ordered_json execution = ordered_json::parse(R"({"order": 0, "status": "ok", "executionSeq": 2,
        "finishedAt": "2026-01-01T00:00:00.000Z", "outputs": [{"index": 0, "outputType": "stream", "name": "stdout", "text": "1\n"}],
        "results": [{"schema": [{"name": "a"}], "rowCount": 5, "previewRows": [{"a": 1}], "inputs": {}}]})");
    // These routes have the run id where post() puts nb-1, so they need their own helper.
    const auto post_ = [&](const ordered_json& body) {
        return client->Post("/api/private/mobile/notebooks/runs/" + runId, {{"Authorization", "Bearer owner-token"}},
                            body.dump(), "application/json");
    };
    ASSERT_EQ(post_({{"op", "execution"}, {"attemptId", attempt}, {"sessionId", sessionId}, {"imageDigest", "sha256:1"},
                     {"execution", execution}})->status, 200);
    ASSERT_EQ(post_({{"op", "finish"}, {"attemptId", attempt}, {"status", "ok"}})->status, 200);
    // Posting with a sessionId ends the open session instead of starting another, which is why
    // KernelSession holds one row below.
    post("/session", ordered_json{{"sessionId", sessionId}, {"endReason", "quit"}}.dump());

    const auto executions = rows("NotebookExecution");
    ASSERT_EQ(executions.size(), 1u);
    EXPECT_EQ(executions[0].at("cellId"), "c1");
    EXPECT_EQ(executions[0].at("revision"), "4");
    EXPECT_EQ(executions[0].at("sessionId"), sessionId);
    EXPECT_EQ(executions[0].at("executionSeq"), "2");
    // The outputs and results nested in the report become rows of their own tables.
    ASSERT_EQ(rows("NotebookOutput").size(), 1u);
    EXPECT_EQ(rows("NotebookOutput")[0].at("text"), "1\n");
    ASSERT_EQ(rows("NotebookResult").size(), 1u);
    // The reference is the queued cell's name with # in front. The rowCount of 5 is the reported
    // one, not the length of the single preview row.
    EXPECT_EQ(rows("NotebookResult")[0].at("ref"), "#sales");
    EXPECT_EQ(rows("NotebookResult")[0].at("rowCount"), "5");
    EXPECT_EQ(rows("NotebookRun")[0].at("status"), "ok");
    ASSERT_EQ(rows("KernelSession").size(), 1u);
    EXPECT_EQ(rows("KernelSession")[0].at("endReason"), "quit");
}

TEST_F(NotebookCellRoutesTest, ResultExportsAnswerADownloadAddress)
{
    // The test writes no execution ex-1, yet a request that names one is answered with a sample
    // table.
    const auto reply = post("/results/export", R"({"executionId": "ex-1", "ref": "#sales", "format": "csv"})");
    ASSERT_EQ(reply->status, 200);
    const std::string url = ordered_json::parse(reply->body)["url"].get<std::string>();
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    ASSERT_EQ(url.rfind(origin + "/storage/", 0), 0u) << url;
    // The address is absolute while the client already has its host, so the origin is cut off. The
    // download needs no Authorization header.
    const auto file = client->Get(url.substr(origin.size()));
    ASSERT_EQ(file->status, 200);
    EXPECT_EQ(file->body.rfind("month,sales,region\n", 0), 0u);
    EXPECT_EQ(post("/results/export", R"({"executionId": "ex-1", "ref": "#sales", "format": "parquet"})")->status, 200);

    // The first has an unsupported format, the second a ref that is no string.
    for (const char* refused : {R"({"executionId": "ex-1", "ref": "#sales", "format": "xlsx"})",
                                R"({"executionId": "ex-1", "ref": 4, "format": "csv"})"})
        EXPECT_EQ(post("/results/export", refused)->status, 400) << refused;
    EXPECT_EQ(post("/results/export", R"({"ref": "#sales", "format": "csv"})")->status, 404)
        << "without an execution, only an uploaded result is found";
}

} // namespace
