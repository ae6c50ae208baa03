/*
 * Tests the adapter and pipeline job calls from both ends: the exact requests AdapterEndpoints
 * sends, and how the development server stands in for the backend. The fixture's tests run a call
 * through runTask, then compare the server's recorded requests or read the item back through the
 * plain client. Replies scripted with failNext replace the server's own answer where a test needs
 * a broken or unusual one. The last test starts its own server and speaks raw HTTP, because it
 * needs two users and malformed input.
 */
#include "api/APIError.h"
#include "api/catalog/AdapterEndpoints.h"
#include "api/models/PipelineRetryRequest.h"
#include "api/models/PipelineRetryResponse.h"
#include "core/JsonCoder.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <QTemporaryDir>

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <functional>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;
using nlohmann::ordered_json;

namespace {


// 2025-06-15T18:30:45.678901Z
const TestClock fixedClock{Timestamp{std::chrono::microseconds(1'750'012'245'678'901)}};

// One item change with the exact path and body it must put on the wire. The body is compared as
// text, so member order and spacing count as well as the values.
struct Change {
    const char* name;
    std::function<QCoro::Task<bool>(const AdapterEndpoints&)> call;
    std::string path;
    std::string body;
};

// The rows are built on the first call and live until the program ends, so the returned reference
// stays valid. In the move rows std::nullopt must appear as an explicit null, not as a missing
// member.
const std::vector<Change>& changes()
{
    static const std::vector<Change> rows = {
        {"delete transcript", [](const AdapterEndpoints& c) { return c.deleteAdapterTranscript(QStringLiteral("mem-demo-1"), fixedClock); },
            "/api/private/adapter/transcript/mem-demo-1", R"({"fields":{"deletedAt":"2025-06-15T18:30:45Z"}})"},
        {"move transcript", [](const AdapterEndpoints& c) { return c.moveAdapterTranscript(QStringLiteral("mem-demo-1"), QStringLiteral("ws 2")); },
            "/api/private/adapter/transcript/mem-demo-1", R"({"fields":{"workspaceId":"ws 2"}})"},
        {"move transcript out of its workspace", [](const AdapterEndpoints& c) { return c.moveAdapterTranscript(QStringLiteral("mem-demo-1"), std::nullopt); },
            "/api/private/adapter/transcript/mem-demo-1", R"({"fields":{"workspaceId":null}})"},
        {"move task out of its workspace", [](const AdapterEndpoints& c) { return c.moveAdapterTask(QStringLiteral("task-demo-1"), std::nullopt); },
            "/api/private/adapter/task/task-demo-1", R"({"fields":{"workspaceId":null}})"},
        {"move task", [](const AdapterEndpoints& c) { return c.moveAdapterTask(QStringLiteral("task-demo-1"), QStringLiteral("ws-2")); },
            "/api/private/adapter/task/task-demo-1", R"({"fields":{"workspaceId":"ws-2"}})"},
        {"favourite task", [](const AdapterEndpoints& c) { return c.setAdapterTaskFavorite(QStringLiteral("task-demo-1"), true); },
            "/api/private/adapter/task/task-demo-1", R"({"fields":{"isFavorite":true}})"},
        {"move conversation", [](const AdapterEndpoints& c) { return c.moveAdapterConversation(QStringLiteral("conv-demo-1"), QStringLiteral("ws-3")); },
            "/api/private/adapter/conversation/conv-demo-1", R"({"fields":{"workspaceId":"ws-3"}})"},
        {"move conversation out of its workspace", [](const AdapterEndpoints& c) { return c.moveAdapterConversation(QStringLiteral("conv-demo-1"), std::nullopt); },
            "/api/private/adapter/conversation/conv-demo-1", R"({"fields":{"workspaceId":null}})"},
        {"unfavourite conversation", [](const AdapterEndpoints& c) { return c.setAdapterConversationFavorite(QStringLiteral("conv-demo-1"), false); },
            "/api/private/adapter/conversation/conv-demo-1", R"({"fields":{"isFavorite":false}})"},
        {"move asset", [](const AdapterEndpoints& c) { return c.moveAdapterAsset(QStringLiteral("asset-demo-notes"), QStringLiteral("ws-1")); },
            "/api/private/adapter/asset/asset-demo-notes", R"({"fields":{"workspaceId":"ws-1"}})"},
        {"move asset out of its workspace", [](const AdapterEndpoints& c) { return c.moveAdapterAsset(QStringLiteral("asset-demo-notes"), std::nullopt); },
            "/api/private/adapter/asset/asset-demo-notes", R"({"fields":{"workspaceId":null}})"},
    };
    return rows;
}

// Gives each test a fresh backend, so changes made to the demo items in one test are not seen by
// the next.
class AdapterEndpointsTest : public ::testing::Test {
protected:
    APIClient& client() { return backend.client(); }

    // Reads the item with a plain GET instead of an AdapterEndpoints method, so what was stored is
    // checked independently of the code that changed it.
    ordered_json readItem(const std::string& kind, const std::string& id)
    {
        const QString path = QString::fromStdString("/api/private/adapter/" + kind + "/" + id);
        return runTask(client().get<json::Json>(path));
    }

    // Keeps the order of the reply, which lets callers check the sorting and the limit as well as
    // the selection.
    std::vector<QString> jobIds(std::optional<QString> status, qint64 limit)
    {
        std::vector<QString> ids;
        for (const APIPipelineJob& job : runTask(endpoints.pipelineJobs(std::move(status), limit)).items)
            ids.push_back(job.id);
        return ids;
    }

    // Must stay declared before endpoints: members are initialised in declaration order, and
    // endpoints takes its client from this object.
    TestBackend backend;
    const AdapterEndpoints endpoints{backend.client()};
};

TEST_F(AdapterEndpointsTest, ChangesPatchOnlyTheirFieldAndNeverResend)
{
    for (const Change& change : changes()) {
        SCOPED_TRACE(change.name);
        // Drops the requests of the previous row, so the counts below belong to this change alone.
        backend.server().clearRequests();
        const bool success = runTask(change.call(endpoints));
        const auto requests = backend.server().requests();
        // Stops the test here if the count is wrong, since the lines below index the first
        // request.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "PATCH");
        EXPECT_EQ(requests[0].path, change.path);
        EXPECT_EQ(requests[0].query, "");
        EXPECT_EQ(requests[0].body, change.body);
        EXPECT_TRUE(success);

        // The change is made a second time, now with a reply that breaks off. The client cannot
        // know whether the server applied it, so it must report a network error and not repeat the
        // PATCH.
        backend.server().failNext("PATCH", change.path, truncatedReply(R"({"success":true})"));
        EXPECT_EQ(apiErrorKind([&] { runTask(change.call(endpoints)); }), APIError::Kind::networkError);
        // Two means the successful call plus the cut-off one; an automatic resend would make
        // three.
        EXPECT_EQ(backend.server().requests("PATCH", change.path).size(), 2u);
    }
}

TEST_F(AdapterEndpointsTest, SuccessIsTheReplysFlag)
{
    const std::string path = "/api/private/adapter/task/t1";
    const auto favourite = [&] { return runTask(endpoints.setAdapterTaskFavorite(QStringLiteral("t1"), true)); };
    // A false flag in a 200 reply is an ordinary result, not an error, and the unknown member
    // "extra" does not disturb decoding.
    backend.server().failNext("PATCH", path, scriptedReply(200, R"({"success":false,"extra":1})"));
    EXPECT_FALSE(favourite());
    backend.server().failNext("PATCH", path, scriptedReply(200, R"({"success":true})"));
    EXPECT_TRUE(favourite());
    // A flag that is missing, a string or null is a decoding error; none of them may be read as
    // false.
    for (const char* bad : {"{}", R"({"success":"true"})", R"({"success":null})"}) {
        backend.server().failNext("PATCH", path, scriptedReply(200, bad));
        EXPECT_EQ(apiErrorKind(favourite), APIError::Kind::decodingError) << bad;
    }
}

TEST_F(AdapterEndpointsTest, IdentifiersAreOneEncodedSegment)
{
    // The scripted reply is registered under the decoded path with the whole id. If "?" went out
    // unescaped, the path would stop at "a 1" and the rest would land in the query.
    backend.server().failNext("PATCH", "/api/private/adapter/asset/a 1?b#c", scriptedReply(200, R"({"success":true})"));
    EXPECT_TRUE(runTask(endpoints.moveAdapterAsset(QStringLiteral("a 1?b#c"), std::nullopt)));
    EXPECT_EQ(backend.server().requests("PATCH", "/api/private/adapter/asset/a 1?b#c").at(0).query, "");

    try {
        // No reply is scripted for this path, so the 404 is the server's own answer for an id it
        // does not hold.
        runTask(endpoints.moveAdapterTask(QStringLiteral("missing"), QStringLiteral("ws-1")));
        ADD_FAILURE() << "an unknown task is not found";
    } catch (const APIError& error) {
        EXPECT_EQ(error.statusCode(), 404);
    }
}

TEST_F(AdapterEndpointsTest, StandInKeepsEachChange)
{
    // The same transcript is deleted and then moved, so the record read below shows whether the
    // second PATCH kept the first one's field.
    EXPECT_TRUE(runTask(endpoints.deleteAdapterTranscript(QStringLiteral("mem-demo-1"), fixedClock)));
    EXPECT_TRUE(runTask(endpoints.moveAdapterTranscript(QStringLiteral("mem-demo-1"), QStringLiteral("ws-9"))));
    EXPECT_TRUE(runTask(endpoints.setAdapterTaskFavorite(QStringLiteral("task-demo-2"), false)));
    EXPECT_TRUE(runTask(endpoints.moveAdapterConversation(QStringLiteral("conv-demo-1"), QStringLiteral("ws-2"))));
    EXPECT_TRUE(runTask(endpoints.setAdapterConversationFavorite(QStringLiteral("conv-demo-1"), true)));

    // Compares the complete record: both changes are present, and the title and favourite flag are
    // intact. The ordered JSON type keeps member order, so that order is part of the comparison
    // too.
    EXPECT_EQ(readItem("transcript", "mem-demo-1"),
        ordered_json::parse(R"({"id":"mem-demo-1","kind":"transcript","title":"Planning sync","workspaceId":"ws-9",)"
                            R"("isFavorite":false,"deletedAt":"2025-06-15T18:30:45Z"})"));
    EXPECT_EQ(readItem("task", "task-demo-2")["isFavorite"], false);
    const ordered_json conversation = readItem("conversation", "conv-demo-1");
    EXPECT_EQ(conversation["workspaceId"], "ws-2");
    EXPECT_EQ(conversation["isFavorite"], true);
    EXPECT_EQ(readItem("transcript", "mem-demo-2")["deletedAt"], nullptr) << "other items are untouched";
}

// The backend changes only the members it is sent: "No Workspace" must name the workspace, as null.
TEST_F(AdapterEndpointsTest, MovingToNoWorkspaceClearsTheWorkspaceOfEveryKind)
{
    using Move = QCoro::Task<bool> (AdapterEndpoints::*)(QString, std::optional<QString>) const;
    // The four move methods share one signature, so a member pointer lets a single loop cover
    // every kind of item.
    struct Row {
        const char* kind;
        const char* id;
        Move move;
    };
    const Row rows[] = {
        {"transcript", "mem-demo-1", &AdapterEndpoints::moveAdapterTranscript},
        {"task", "task-demo-1", &AdapterEndpoints::moveAdapterTask},
        {"conversation", "conv-demo-1", &AdapterEndpoints::moveAdapterConversation},
        {"asset", "asset-demo-notes", &AdapterEndpoints::moveAdapterAsset},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const QString id = QString::fromLatin1(row.id);
        // Moves the item into a workspace first and confirms it was stored. Without this step, the
        // null expected below could simply be the value the item started with.
        ASSERT_TRUE(runTask((endpoints.*row.move)(id, QStringLiteral("ws-7"))));
        ASSERT_EQ(readItem(row.kind, row.id)["workspaceId"], "ws-7");
        EXPECT_TRUE(runTask((endpoints.*row.move)(id, std::nullopt)));
        EXPECT_EQ(readItem(row.kind, row.id)["workspaceId"], nullptr);
    }
}

TEST_F(AdapterEndpointsTest, DeletionTimeIsTheClocksWholeSecondInUTC)
{
    struct Row {
        Timestamp instant;
        const char* text;
    };
    // The first row lies one microsecond before 18:30:46 and must still give 45, so the fraction
    // is cut off, not rounded. The others are the epoch and the last second of a leap day:
    // 951,868,799 is 2000-02-29T23:59:59Z, one second before 1 March.
    const Row rows[] = {
        {Timestamp{std::chrono::microseconds(1'750'012'245'999'999)}, "2025-06-15T18:30:45Z"},
        {Timestamp{std::chrono::seconds(0)}, "1970-01-01T00:00:00Z"},
        {Timestamp{std::chrono::seconds(951'868'799)}, "2000-02-29T23:59:59Z"},
    };
    // One clock is moved from row to row, so each deletion must take the time from the clock
    // passed to it.
    TestClock moving;
    for (const Row& row : rows) {
        moving.set(row.instant);
        backend.server().clearRequests();
        runTask(endpoints.deleteAdapterTranscript(QStringLiteral("mem-demo-2"), moving));
        // Only the body sent is judged. Repeating the deletion on the same transcript is fine,
        // because each row overwrites the same field.
        EXPECT_EQ(backend.server().requests().at(0).body, std::string(R"({"fields":{"deletedAt":")") + row.text + "\"}}");
    }
}

TEST_F(AdapterEndpointsTest, PipelineJobsQueryAndFilter)
{
    // One listing: its arguments, the query as it appears on the wire, and the ids in the order
    // expected back.
    struct Row {
        std::optional<QString> status;
        qint64 limit;
        std::string query;
        std::vector<QString> ids;
    };
    // The limit comes first and the status only when one is given. A limit of 2 keeps the first
    // two ids of the full order. In the last row "&" and "=" travel as %26 and %3D, so the text
    // stays one status value that matches no job and cannot add a second limit.
    const std::vector<Row> rows = {
        {std::nullopt, 25, "limit=25", {"job-demo-5", "job-demo-4", "job-demo-3", "job-demo-2", "job-demo-1", "job-demo-6"}},
        {std::nullopt, 2, "limit=2", {"job-demo-5", "job-demo-4"}},
        {QStringLiteral("failed"), 10, "limit=10&status=failed", {"job-demo-3"}},
        {QStringLiteral("done&limit=1"), 10, "limit=10&status=done%26limit%3D1", {}},
    };
    for (const Row& row : rows) {
        backend.server().clearRequests();
        EXPECT_EQ(jobIds(row.status, row.limit), row.ids) << row.query;
        const auto request = backend.server().requests().at(0);
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.path, "/api/private/mobile/pipeline/jobs");
        // The recorded query is still percent-encoded, unlike the recorded path, which is why the
        // last row expects %26 here.
        EXPECT_EQ(request.query, row.query);
    }

    const auto jobs = runTask(endpoints.pipelineJobs(QStringLiteral("processing"), 5)).items;
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].memoryId, "mem-demo-2");
    EXPECT_EQ(jobs[0].progress, 0.4);
    EXPECT_EQ(jobs[0].captureType, "meeting");

    // A read changes nothing, so unlike the PATCH calls it may be repeated. The cut-off reply is
    // used up by the first attempt, and the second reaches the server's real list with its one
    // failed job.
    backend.server().failNext("GET", "/api/private/mobile/pipeline/jobs", truncatedReply(R"({"success":true})"));
    EXPECT_EQ(jobIds(QStringLiteral("failed"), 10).size(), 1u) << "the read is resent once";
}

TEST_F(AdapterEndpointsTest, StandInRetriesOnlyFailedJobs)
{
    // Posts the retry directly through the client, so the server's reply is examined without the
    // endpoint method in between; that method gets its own check further down.
    const auto retry = [&](const char* jobId) {
        return runTask(client().post<PipelineRetryResponse>(QStringLiteral("/api/private/mobile/pipeline/jobs"),
            PipelineRetryRequest{QString::fromLatin1(jobId), QStringLiteral("retry")}));
    };
    const auto retried = retry("job-demo-3");
    EXPECT_TRUE(retried.success);
    EXPECT_EQ(retried.jobId, "job-demo-3");
    // job-demo-3 was the only failed job, so a successful retry leaves this list empty.
    EXPECT_TRUE(jobIds(QStringLiteral("failed"), 10).empty());
    const auto running = runTask(endpoints.pipelineJobs(QStringLiteral("running"), 10)).items;
    const auto again = std::find_if(running.begin(), running.end(), [](const APIPipelineJob& job) { return job.id == "job-demo-3"; });
    // Has to stop the test when the job is absent, because the iterator is dereferenced right
    // after.
    ASSERT_NE(again, running.end()) << "a retried job runs at once";
    EXPECT_FALSE(again->error) << "a retried job loses its error";
    EXPECT_EQ(again->progress, 0.0);
    // A job that has not failed is turned down with success false in a normal reply, whereas the
    // unknown job at the end is an HTTP error.
    EXPECT_FALSE(retry("job-demo-1").success);
    // Only the presence of a job id is checked. The job was already retried above, so success is
    // not asserted.
    EXPECT_TRUE(runTask(endpoints.retryPipelineJob(QStringLiteral("job-demo-3"))).jobId.has_value());
    EXPECT_EQ(apiErrorKind([&] { retry("job-missing"); }), APIError::Kind::serverError);
}

// A second account in the stand-in's store: each user sees only their own items, sessions and jobs.
TEST(AdapterStandInTest, AnotherUserFindsNothingOfTheDemoUser)
{
    // Declared before the server so that it is destroyed after it: the server's database file
    // lives in this folder.
    QTemporaryDir folder;
    devserver::DevServer server({std::filesystem::path(folder.path().toStdString()), 0, {}});
    server.start();
    {
        // Opened without the create flag, so the server must already have started and made the
        // file. The scope closes this second connection before any request is sent.
        SQLite::Database db(folder.filePath(devserver::Store::fileName).toStdString(), SQLite::OPEN_READWRITE);
        // The server has the same database open, so a locked file is waited for, up to five
        // seconds, instead of failing at once.
        db.setBusyTimeout(5000);
        db.exec("INSERT INTO users (id, name) VALUES ('other-user', 'Other User')");
    }
    // This token acts as the demo user, while the next one is tied to the user row inserted above.
    server.acceptToken("demo-token");
    server.acceptToken("other-token", "other-user");
    httplib::Client http("127.0.0.1", server.port());
    // Sends a raw request, so malformed bodies and queries can be tried as they are. Without a
    // response it returns status 0 and a null value; a body that is not JSON gives a discarded
    // value instead of an exception.
    const auto send = [&](const char* token, const std::string& method, const std::string& path, const std::string& body = {}) {
        httplib::Request request;
        request.method = method;
        request.path = path;
        request.body = body;
        request.set_header("Authorization", std::string("Bearer ") + token);
        request.set_header("Content-Type", "application/json");
        const auto result = http.send(request);
        return result ? std::pair(result->status, ordered_json::parse(result->body, nullptr, false))
                      : std::pair(0, ordered_json());
    };

    const std::string favourite = R"({"fields":{"isFavorite":true}})";
    // Another user's item is answered like a missing one, with 404 for both change and read, so
    // the reply does not reveal that it exists.
    EXPECT_EQ(send("other-token", "PATCH", "/api/private/adapter/task/task-demo-1", favourite).first, 404);
    EXPECT_EQ(send("other-token", "GET", "/api/private/adapter/task/task-demo-1").first, 404);
    // Read back as the owner, to show that the refused PATCH changed nothing.
    EXPECT_EQ(send("demo-token", "GET", "/api/private/adapter/task/task-demo-1").second["isFavorite"], false);
    // An unknown kind is 404 even for an existing id, while broken JSON and a string in place of a
    // boolean are 400.
    EXPECT_EQ(send("demo-token", "PATCH", "/api/private/adapter/gadget/task-demo-1", favourite).first, 404);
    EXPECT_EQ(send("demo-token", "PATCH", "/api/private/adapter/task/task-demo-1", "{").first, 400);
    EXPECT_EQ(send("demo-token", "PATCH", "/api/private/adapter/task/task-demo-1", R"({"fields":{"isFavorite":"yes"}})").first, 400);

    // A list of someone else's jobs is simply empty, but retrying one of them by id is 404.
    EXPECT_EQ(send("other-token", "GET", "/api/private/mobile/pipeline/jobs?limit=10").second["items"], ordered_json::array());
    EXPECT_EQ(send("other-token", "POST", "/api/private/mobile/pipeline/jobs", R"({"jobId":"job-demo-3","action":"retry"})").first, 404);
    EXPECT_EQ(send("demo-token", "GET", "/api/private/mobile/pipeline/jobs?limit=ten").first, 400);

    // The stand-in reports only on chats it has.
    server.shapeLog().upsert("demo-user", "Conversation", {{"id", "c1"}, {"name", "Chat"}, {"type", "chat"}});
    // The branch is null on purpose: a reading without a branch must be accepted.
    const std::string attach = R"({"state":"attached","workerId":"w1","reading":{"identity":"i","branch":null,"commit":"c","treeFingerprint":"t"}})";
    EXPECT_EQ(send("demo-token", "POST", "/api/private/mobile/chat/c1/ask-session", attach).second["runId"], "chat-run-1");
    // The other user has no session on this chat, so nothing ends. The owner's DELETE on the next
    // line still returns true, which proves the session survived this one.
    EXPECT_EQ(send("other-token", "DELETE", "/api/private/mobile/chat/c1/ask-session").second["ended"], false);
    EXPECT_EQ(send("demo-token", "DELETE", "/api/private/mobile/chat/c1/ask-session?workerId=w1").second["ended"], true);
    EXPECT_EQ(send("demo-token", "GET", "/api/private/mobile/chat/skills?surface=chat&platform=android").first, 400);
    server.stop();
}

} // namespace
