/*
 * Sends edits to the dev server over HTTP and checks what each one leaves in its ShapeLog. A test
 * notes `lastSeenLsn`, sends the edit with `send`, then reads the row's later operations with
 * `changesOf`, so older rows do not mix with the edit's own. Edits to an existing item show only
 * where the log already holds its row, so those tests put a base row first; new notes and
 * rewritten drafts bring their own row. The last test goes the other way, opening each seeded
 * Thread row through its route.
 */
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <regex>
#include <set>

using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {

// The constructor makes the server accept this bearer for `user`, so the rows read under `user`
// are the ones that requests from `send` touch.
constexpr const char* mirrorToken = "mirror-token";
constexpr const char* user = "demo-user";
// Fixed old times, so that a test can tell a renewed updatedAt from the one it put and see that
// createdAt was kept.
constexpr const char* baseCreatedAt = "2025-01-01T00:00:00.000Z";
constexpr const char* baseUpdatedAt = "2025-01-01T00:00:01.000Z";

// Edits through the stand-in's routes, over HTTP, and the shape rows they leave behind.
class ShapeMirrorTest : public ::testing::Test {
protected:
    // The server starts before the client is built, because the client needs the port the server
    // reports. A read that stalls for 20 seconds gives an empty result, which the tests meet as a
    // false reply.
    ShapeMirrorTest()
    {
        server.start();
        server.acceptToken(mirrorToken, user);
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(std::chrono::seconds(20));
    }

    ShapeLog& log() { return server.shapeLog(); }

    // Gives an item the row that its edits need: without one, an edit still answers 200 but the
    // log stays as it was.
    void putBaseRow(const std::string& table, const std::string& id)
    {
        log().upsert(user, table, {{"id", id}, {"createdAt", baseCreatedAt}, {"updatedAt", baseUpdatedAt}});
    }

    // Only PUT and PATCH are told apart; any other method name goes out as a POST.
    httplib::Result send(const std::string& method, const std::string& path, const std::string& body)
    {
        const httplib::Headers headers{{"Authorization", std::string("Bearer ") + mirrorToken}};
        if (method == "PUT")
            return client->Put(path, headers, body, "application/json");
        if (method == "PATCH")
            return client->Patch(path, headers, body, "application/json");
        return client->Post(path, headers, body, "application/json");
    }

    // The log's operations on one row after `afterSeq`.
    std::vector<ShapeLog::Operation> changesOf(const std::string& table, const std::string& id, std::int64_t afterSeq)
    {
        return log().read(ShapeLog::Query{user, table, std::pair{std::string("id"), id}, {}}, afterSeq, 100).operations;
    }

    // Reads from -1, the start of the log, and gives nullopt when the shape has no row with this
    // id.
    std::optional<ShapeLog::Row> liveRow(const std::string& table, const std::string& id)
    {
        const auto rows = changesOf(table, id, -1);
        return rows.empty() ? std::nullopt : std::optional(rows.front().value);
    }

    // The order of these members matters: the server's options read the directory's path, so the
    // directory comes first. Destruction runs backwards, so the client and the server are gone
    // before the directory is removed.
    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ShapeMirrorTest, EachEditReachesTheItemsShapeRowAsAnUpdateOfTheChangedColumns)
{
    struct Case {
        std::string method;
        std::string path;
        std::string body;
        std::string table;
        std::string id;
        // Values are in the row's text form: a JSON true is "true", an object is its compact text
        // and a null is std::nullopt.
        ShapeLog::Row changed; // besides a new updatedAt
    };
    const std::string memory = "/api/private/mobile/memories/mem-demo-1";
    const std::string asset = "/api/private/mobile/assets/asset-demo-email";
    const std::string adapter = "/api/private/adapter/";
    // The cases run in this order on shared items, so edits pile up: mem-demo-1 becomes a
    // favourite in the third case and stops being one in the later adapter case. The emailHeaders
    // case sends only cc and expects subject and to kept beside it; the data column is compared as
    // text, so its key order counts. Cases with an empty `changed` must still give one update with
    // a new updatedAt.
    const std::vector<Case> cases = {
        {"PUT", memory + "/title", R"({"title":"Renamed"})", "Transcript", "mem-demo-1", {{"editedName", "Renamed"}}},
        {"PUT", memory + "/notes", R"({"notes":"Bring the numbers"})", "Transcript", "mem-demo-1",
         {{"userNotes", "Bring the numbers"}}},
        {"PUT", memory + "/favorite", R"({"isFavorite":true})", "Transcript", "mem-demo-1", {{"isFavorite", "true"}}},
        {"PUT", memory + "/attendees", R"({"attendees":["Dana Reyes"]})", "Transcript", "mem-demo-1", {}},
        {"PUT", memory + "/capture", R"({"captureType":"sales-call","captureInputs":{"company":"Acme"}})",
         "Transcript", "mem-demo-1", {{"captureType", "sales-call"}, {"captureInputs", R"({"company":"Acme"})"}}},
        {"POST", memory + "/summarize", "{}", "Transcript", "mem-demo-1", {{"processingStatus", "pending"}}},
        {"POST", memory + "/retranscribe", R"({"overwriteEdits":true})", "Transcript", "mem-demo-1",
         {{"status", "processing"}, {"processingStatus", "pending"}}},
        {"POST", "/api/private/mobile/memories/mem-demo-2/name", "{}", "Transcript", "mem-demo-2",
         {{"name", "Ideas and follow-ups"}}},
        {"PUT", asset, R"({"title":"Reply to Dana"})", "Asset", "asset-demo-email", {{"title", "Reply to Dana"}}},
        {"PUT", asset, R"({"content":"Thursday works."})", "Asset", "asset-demo-email", {{"content", "Thursday works."}}},
        {"PUT", asset, R"({"emailHeaders":{"cc":"sam@example.com"}})", "Asset", "asset-demo-email",
         {{"data", R"({"taskId":"task-demo-1","actionId":"act-demo-email","actionType":"email",)"
                   R"("emailHeaders":{"subject":"Budget review","to":"dana@example.com","cc":"sam@example.com"}})"}}},
        {"PUT", asset + "/favorite", R"({"isFavorite":true})", "Asset", "asset-demo-email", {{"isFavorite", "true"}}},
        {"POST", "/api/private/mobile/assets/asset-demo-design/cancel", "{}", "Asset", "asset-demo-design",
         {{"processingStatus", "failed"}, {"progress", R"({"phase":"stopped"})"}}},
        {"PATCH", "/api/private/mobile/tasks/task-demo-1/plan", R"({"header":{"context":"Moved again"}})", "Asset",
         "plan-task-demo-1", {{"content", R"({"context":"Moved again"})"}}},
        {"PATCH", "/api/private/mobile/tasks/task-demo-2/step", R"({"instruction":"Keep it short"})", "Task",
         "task-demo-2", {}},
        {"PATCH", adapter + "transcript/mem-demo-1", R"({"fields":{"workspaceId":"ws-2","isFavorite":false}})",
         "Transcript", "mem-demo-1", {{"workspaceId", "ws-2"}, {"isFavorite", "false"}}},
        {"PATCH", adapter + "task/task-demo-1", R"({"fields":{"workspaceId":null}})", "Task", "task-demo-1",
         {{"workspaceId", std::nullopt}}},
        {"PATCH", adapter + "conversation/conv-demo-1", R"({"fields":{"deletedAt":"2025-02-01T00:00:00.000Z"}})",
         "Conversation", "conv-demo-1", {{"deletedAt", "2025-02-01T00:00:00.000Z"}}},
        {"PATCH", adapter + "asset/asset-demo-notes", R"({"fields":{"isFavorite":true}})", "Asset", "asset-demo-notes",
         {{"isFavorite", "true"}}},
    };
    // Rows shared by several cases are put again with the same values. This is finished before the
    // first edit, so no base row overwrites an edit or falls into a case's range of changes.
    for (const Case& c : cases)
        putBaseRow(c.table, c.id);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.method + " " + c.path + " " + c.body);
        // Taken just before the request, so that `changesOf` leaves out the base rows and the
        // earlier cases' edits.
        const std::int64_t before = log().lastSeenLsn();
        const auto reply = send(c.method, c.path, c.body);
        // A result without a reply must not be dereferenced, so this check stops the test first.
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200) << reply->body;
        auto changes = changesOf(c.table, c.id, before);
        // An edit that missed the row would give an empty list, and the index below relies on
        // there being an element.
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0].operation, "update");
        // The reference is mutable because looking up a column with [] may add it; a column the
        // row lacks then reads as empty, where `at` would throw.
        ShapeLog::Row& row = changes[0].value;
        for (const auto& [column, value] : c.changed)
            EXPECT_EQ(row[column], value) << column;
        EXPECT_NE(row["updatedAt"], baseUpdatedAt);
        EXPECT_TRUE(row["updatedAt"].value_or("").ends_with("Z"));
        // Columns the edit does not name keep what the row had.
        EXPECT_EQ(row["createdAt"], baseCreatedAt);
    }
}

// Both halves compare the log's last number rather than single rows, which also shows that no
// other table or row was written.
TEST_F(ShapeMirrorTest, EditsMakeNoRowTheShapeLacksAndRefusedEditsChangeNothing)
{
    const std::int64_t before = log().lastSeenLsn();
    // The edit itself succeeds, since the item exists in the store; only the shape has no row for
    // it to update.
    ASSERT_EQ(send("PUT", "/api/private/mobile/memories/mem-demo-1/title", R"({"title":"Renamed"})")->status, 200);
    ASSERT_EQ(send("PATCH", "/api/private/adapter/task/task-demo-1", R"({"fields":{"isFavorite":true}})")->status, 200);
    EXPECT_EQ(liveRow("Transcript", "mem-demo-1"), std::nullopt);
    EXPECT_EQ(liveRow("Task", "task-demo-1"), std::nullopt);
    EXPECT_EQ(log().lastSeenLsn(), before);

    putBaseRow("Transcript", "mem-demo-1");
    putBaseRow("Asset", "asset-demo-email");
    // Putting the base rows moves the number, so the second half needs its own starting point.
    const std::int64_t based = log().lastSeenLsn();
    EXPECT_EQ(send("PUT", "/api/private/mobile/memories/mem-demo-1/title", R"({"title":5})")->status, 400);
    EXPECT_EQ(send("PUT", "/api/private/mobile/assets/asset-demo-email/favorite", R"({"isFavorite":"yes"})")->status, 400);
    // An empty set of fields is accepted, unlike the two wrongly typed values above, but it writes
    // nothing, so not even updatedAt moves.
    EXPECT_EQ(send("PATCH", "/api/private/adapter/transcript/mem-demo-1", R"({"fields":{}})")->status, 200);
    EXPECT_EQ(log().lastSeenLsn(), based);
}

TEST_F(ShapeMirrorTest, NewTextNotesAndRewrittenDraftsJoinTheShapeAsWholeRows)
{
    ASSERT_EQ(send("POST", "/api/private/mobile/memories/text-notes", R"({"id":"note-1","title":"Groceries"})")->status,
              200);
    const auto note = liveRow("Transcript", "note-1");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->at("name"), "Groceries");
    EXPECT_EQ(note->at("captureType"), "text-note");
    EXPECT_EQ(note->at("isFavorite"), "false");
    EXPECT_TRUE(note->at("createdAt").has_value());
    // A new note is created and last updated at the same instant.
    EXPECT_EQ(note->at("createdAt"), note->at("updatedAt"));

    // Its edits then arrive as updates of that row.
    const std::int64_t before = log().lastSeenLsn();
    ASSERT_EQ(send("PUT", "/api/private/mobile/memories/note-1/notes", R"({"notes":"Milk"})")->status, 200);
    const auto changes = changesOf("Transcript", "note-1", before);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].value.at("userNotes"), "Milk");
    // The update's value carries the whole row, so the name is there although the edit sent only
    // notes.
    EXPECT_EQ(changes[0].value.at("name"), "Groceries");

    // The rewrite makes a new Asset row whose assetType is the requested kind. The rewritten asset
    // has no row in this test, so the search by taskId must find the new draft alone; the limit of
    // 10 lets a surplus row show.
    const auto rewrite = send("POST", "/api/private/mobile/assets/asset-demo-email/rewrite", R"({"kind":"short"})");
    ASSERT_EQ(rewrite->status, 200);
    const auto drafts = log().read(ShapeLog::Query{user, "Asset", std::pair{std::string("taskId"), std::string("task-demo-1")}, {}}, -1, 10);
    ASSERT_EQ(drafts.operations.size(), 1u);
    const ShapeLog::Row& draft = drafts.operations[0].value;
    EXPECT_EQ(draft.at("actionId"), "act-demo-email");
    EXPECT_EQ(draft.at("assetType"), "short");
    EXPECT_EQ(draft.at("processingStatus"), "pending");
    // The draft stays pending until this call, which completes it and fills in its content.
    // `drafts` still holds the row as it was read before, so the row is read again by its id.
    server.finishGenerations();
    const auto written = log().read(ShapeLog::Query{user, "Asset", std::pair{std::string("id"), *draft.at("id")}, {}}, -1, 1);
    ASSERT_EQ(written.operations.size(), 1u);
    EXPECT_EQ(written.operations[0].value.at("processingStatus"), "done");
    EXPECT_FALSE(written.operations[0].value.at("content").value_or("").empty());
}

TEST_F(ShapeMirrorTest, EverySeededThreadOpensThroughTheThreadRoutesAsTheShapeDescribesIt)
{
    // The fixture leaves the log unseeded, so this test fills it before reading.
    server.seedDemoShapes(user);
    const auto threads = log().read(ShapeLog::Query{user, "Thread", std::nullopt, {}}, -1, 1000).operations;
    // The read allows 1000 rows, well above the expected count, so that extra rows would be
    // noticed rather than cut off.
    ASSERT_EQ(threads.size(), 304u);
    std::set<std::string> ids;
    for (const auto& thread : threads) {
        const std::string id = *thread.value.at("id");
        ids.insert(id);
        SCOPED_TRACE(id);
        // Identifiers travel as one path segment.
        const auto reply = client->Get("/api/private/mobile/threads/" + std::regex_replace(id, std::regex("/"), "%2F"),
                                      httplib::Headers{{"Authorization", std::string("Bearer ") + mirrorToken}});
        ASSERT_TRUE(reply);
        ASSERT_EQ(reply->status, 200);
        const auto detail = ordered_json::parse(reply->body);
        EXPECT_EQ(detail["subject"], *thread.value.at("subject"));
        // The row holds the flag as text and the route answers a JSON boolean, so the text is
        // turned into a bool before comparing.
        EXPECT_EQ(detail["isFavorite"], thread.value.at("isFavorite") == "true");
        EXPECT_EQ(detail["listSection"], *thread.value.at("listSection"));
        EXPECT_EQ(detail["createdAt"], *thread.value.at("createdAt"));
    }
    for (const char* demo : {"thr-demo-1", "thr-demo-2", "thr-demo-3", "thr-seed-0000", "thr-seed-0299", "thr-seed/slash"})
        EXPECT_TRUE(ids.contains(demo)) << demo;

    // Seeding again adds nothing to either side.
    server.seedDemoShapes(user);
    // Only the id column is asked for here, since the count is all that matters.
    EXPECT_EQ(log().read(ShapeLog::Query{user, "Thread", std::nullopt, {"id"}}, -1, 1000).operations.size(), 304u);
}

} // namespace
