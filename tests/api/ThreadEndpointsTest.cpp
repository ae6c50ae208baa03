#include "api/APIError.h"
#include "api/catalog/ThreadEndpoints.h"
#include "api/models/ArchivedThreadItem.h"
#include "core/JsonCoder.h"
#include "core/ThreadLink.h"
#include "devserver/DevServer.h"
#include "devserver/Store.h"
#include "platform/URLError.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/SentRequest.h"
#include "support/TestBackend.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <SQLiteCpp/Database.h>
#include <httplib.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <mutex>
#include <thread>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

// The same thread that threadPath points to: this one is a QString for the client's calls, while
// threadPath is the std::string that the server's records are compared with.
const QString demoThread = QStringLiteral("thr-demo-1");
const std::string threadPath = "/api/private/mobile/threads/thr-demo-1";

// Half a reply, then the connection closes: a transient network failure.
Fault brokenReply()
{
    Fault fault;
    fault.truncateBody = true;
    return fault;
}

class ThreadEndpointsTest : public ::testing::Test {
protected:
    APIClient& client() { return backend.client(); }

    template <class T>
    T run(QCoro::Task<T> task)
    {
        return runTask(std::move(task));
    }

    bool listed(const QString& id)
    {
        const auto page = run(endpoints.threads(std::nullopt, 50));
        return std::any_of(page.items.begin(), page.items.end(), [&](const APIThreadItem& item) { return item.id == id; });
    }

    // Asks by path through the client and not through endpoints, so the archive is read
    // independently of the class under test.
    bool archived(const QString& id)
    {
        const auto items =
            run(client().get<std::vector<ArchivedThreadItem>>(QStringLiteral("/api/private/mobile/threads/archived")));
        return std::any_of(items.begin(), items.end(), [&](const ArchivedThreadItem& item) { return item.id == id; });
    }

    TestBackend backend;
    // Declared after backend, because it is constructed from the client that backend owns.
    const ThreadEndpoints endpoints{backend.client()};
};

// One call of the catalog: what it sends, and a check of what it decoded from the stand-in.
struct WireCase {
    const char* name;
    // A failed ASSERT inside one of these ends only the lambda; the loop that called it still goes
    // on to check the request.
    std::function<void(const ThreadEndpoints&)> call;
    std::string method;
    std::string path;
    // The query as sent: without its question mark, still percent-encoded and in the order
    // written.
    std::string query;
    // An empty object is a body too: "{}" is sent and brings a Content-Type with it.
    std::string body; // empty: no body
};

// The cases run in this order on one server and lean on it: the speech state is "none" only as
// long as no case has asked for speech, and unresolve follows resolve.
std::vector<WireCase> wireCases()
{
    const auto tts = threadPath + "/tts";
    return {
        {"first page",
            [](const ThreadEndpoints& c) {
                const auto page = runTask(c.threads(std::nullopt, 2));
                ASSERT_EQ(page.items.size(), 2u);
                EXPECT_EQ(page.items[0].id, "thr-demo-3");
                EXPECT_EQ(page.items[1].id, "thr-demo-2");
                // Two of the three threads fit on the page, so the cursor is the id of the last
                // one given. The next case sends it back and gets the remaining thread and no
                // further cursor.
                EXPECT_EQ(page.nextCursor, QStringLiteral("thr-demo-2"));
            },
            "GET", "/api/private/mobile/threads", "limit=2", ""},
        {"next page",
            [](const ThreadEndpoints& c) {
                const auto page = runTask(c.threads(QStringLiteral("thr-demo-2"), 2));
                ASSERT_EQ(page.items.size(), 1u);
                EXPECT_EQ(page.items[0].id, "thr-demo-1");
                EXPECT_TRUE(page.items[0].isFavorite);
                EXPECT_FALSE(page.nextCursor);
            },
            "GET", "/api/private/mobile/threads", "limit=2&cursor=thr-demo-2", ""},
        {"detail",
            [](const ThreadEndpoints& c) {
                const auto detail = runTask(c.thread(demoThread));
                EXPECT_EQ(detail.id, demoThread);
                EXPECT_EQ(detail.subject, "Quarterly planning");
                EXPECT_EQ(detail.listSection, ThreadListSection::action);
                EXPECT_FALSE(detail.incomingMessages.empty());
            },
            "GET", threadPath, "", ""},
        {"mark incoming message",
            [](const ThreadEndpoints& c) {
                const auto answer = runTask(
                    c.markIncomingMessage(demoThread, QStringLiteral("in-demo-1"), IncomingMessageAction::seen));
                EXPECT_EQ(answer.success, true);
            },
            "POST", threadPath + "/incoming/in-demo-1/seen", "", "{}"},
        {"speech state",
            [](const ThreadEndpoints& c) { EXPECT_EQ(runTask(c.threadSpeech(demoThread)).status, "none"); }, "GET", tts, "", ""},
        {"speech with summary",
            [](const ThreadEndpoints& c) {
                // A summary goes into the body under its name. Without one the member is left out
                // and not sent as null, so the next case expects "{}".
                const auto state = runTask(c.requestThreadSpeech(demoThread, QStringLiteral("Short")));
                EXPECT_EQ(state.status, "pending");
                EXPECT_TRUE(state.workflowId);
            },
            "POST", tts, "", R"({"summary":"Short"})"},
        {"speech without summary",
            [](const ThreadEndpoints& c) { runTask(c.requestThreadSpeech(demoThread, std::nullopt)); }, "POST", tts, "", "{}"},
        {"subject",
            [](const ThreadEndpoints& c) {
                const auto reply = runTask(c.updateThread(demoThread, QStringLiteral("Budget & slides")));
                EXPECT_TRUE(reply.success);
                EXPECT_TRUE(reply.updatedAt);
            },
            "PUT", threadPath, "", R"({"subject":"Budget & slides"})"},
        {"favourite",
            [](const ThreadEndpoints& c) { EXPECT_TRUE(runTask(c.setThreadFavorite(demoThread, false)).success); }, "PUT",
            threadPath + "/favorite", "", R"({"isFavorite":false})"},
        {"dismiss status",
            [](const ThreadEndpoints& c) { EXPECT_TRUE(runTask(c.dismissThreadStatus(demoThread)).success); }, "POST",
            threadPath + "/status/dismiss", "", "{}"},
        {"refresh status",
            [](const ThreadEndpoints& c) { EXPECT_TRUE(runTask(c.refreshThreadStatus(demoThread)).queued); }, "POST",
            threadPath + "/status/refresh", "", "{}"},
        {"open recommended action",
            [](const ThreadEndpoints& c) {
                EXPECT_EQ(runTask(c.openRecommendedAction(demoThread, QStringLiteral("ra-demo-1"))).taskId, "task-demo-1");
            },
            "POST", threadPath + "/recommended-actions/ra-demo-1/open", "", "{}"},
        {"resolve",
            [](const ThreadEndpoints& c) { EXPECT_EQ(runTask(c.resolveThread(demoThread)).section, ThreadListSection::resolved); },
            "POST", threadPath + "/resolve", "", "{}"},
        {"unresolve",
            [](const ThreadEndpoints& c) { EXPECT_EQ(runTask(c.unresolveThread(demoThread)).section, ThreadListSection::action); },
            "DELETE", threadPath + "/resolve", "", ""},
        {"file for later",
            [](const ThreadEndpoints& c) {
                // Moving to later keeps the thread in the action section, unarchived and with a
                // note. Moving to dismissed, tested further down, archives it.
                const auto result = runTask(c.setThreadUserState(demoThread, ThreadMove::later));
                EXPECT_EQ(result.section, ThreadListSection::action);
                EXPECT_EQ(result.userStatus, ThreadUserStatus::action);
                EXPECT_TRUE(result.note);
                EXPECT_FALSE(result.archived);
            },
            "PUT", threadPath + "/user-state", "", R"({"choice":"later"})"},
        {"start titled action",
            [](const ThreadEndpoints& c) {
                // The title and the capability are optional, and the one not given is left out of
                // the body: here only "title" is sent, in the next case only "capabilityId".
                const auto started = runTask(c.startThreadAction(demoThread, QStringLiteral("Call Dana"), std::nullopt));
                EXPECT_EQ(started.title, "Call Dana");
                EXPECT_TRUE(started.taskId.startsWith("task-"));
            },
            "POST", threadPath + "/actions", "", R"({"title":"Call Dana"})"},
        {"start capability",
            [](const ThreadEndpoints& c) { runTask(c.startThreadAction(demoThread, std::nullopt, QStringLiteral("cap-email"))); },
            "POST", threadPath + "/actions", "", R"({"capabilityId":"cap-email"})"},
        {"success signal",
            [](const ThreadEndpoints& c) {
                // Unlike in the calls above, empty members are sent as null, so direction and
                // detail both appear in the body. The operation id travels beside the signal but
                // is no part of it, and the signal that comes back equals the one sent.
                const APISuccessSignal sent{QStringLiteral("ev-1"), std::nullopt, SuccessSignalTargetKind::action,
                    QStringLiteral("task-1"), std::nullopt};
                EXPECT_EQ(runTask(c.sendThreadSignal(demoThread, sent, QStringLiteral("op-1"))), sent);
            },
            "PUT", threadPath + "/signal", "",
            R"({"itemRef":"ev-1","direction":null,"targetKind":"action","targetRef":"task-1","detail":null,"operationId":"op-1"})"},
        {"restore",
            [](const ThreadEndpoints& c) { EXPECT_TRUE(runTask(c.restoreThread(demoThread)).success); }, "POST",
            threadPath + "/restore", "", "{}"},
        {"move to workspace",
            [](const ThreadEndpoints& c) { EXPECT_TRUE(runTask(c.moveThread(demoThread, QStringLiteral("ws-1"))).success); },
            "PATCH", "/api/private/threads/thr-demo-1", "", R"({"workspaceId":"ws-1"})"},
        {"move out of workspaces",
            [](const ThreadEndpoints& c) { runTask(c.moveThread(demoThread, std::nullopt)); }, "PATCH",
            "/api/private/threads/thr-demo-1", "", "{}"},
    };
}

TEST_F(ThreadEndpointsTest, EachOperationSendsItsRequestAndDecodesTheStandInsReply)
{
    for (const WireCase& wire : wireCases()) {
        SCOPED_TRACE(wire.name);
        // The record is cleared before each case, so the check for exactly one request also
        // catches a call that sends more than it should.
        backend.server().clearRequests();
        wire.call(endpoints);
        const auto requests = backend.server().requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, wire.method);
        EXPECT_EQ(requests[0].path, wire.path);
        EXPECT_EQ(requests[0].query, wire.query);
        EXPECT_EQ(requests[0].body, wire.body);
        // A Content-Type has to be there exactly when the case has a body.
        EXPECT_EQ(requests[0].header("Content-Type").has_value(), !wire.body.empty());
        EXPECT_EQ(requests[0].header("Authorization"), "Bearer token-initial");
    }
}

TEST_F(ThreadEndpointsTest, ReadsAreSentOnceMoreAfterADroppedReplyAndChangesNever)
{
    for (const WireCase& wire : wireCases()) {
        SCOPED_TRACE(wire.name);
        backend.server().clearRequests();
        backend.server().failNext(wire.method, wire.path, brokenReply());
        // A read can be repeated without harm, so it is sent again and the case's own checks on
        // the decoded reply must pass. A change may already have been carried out when its reply
        // broke off, and a repeat could apply it twice, so the error goes to the caller after one
        // request.
        if (wire.method == "GET") {
            wire.call(endpoints);
            EXPECT_EQ(backend.server().requests().size(), 2u);
        } else {
            EXPECT_EQ(apiErrorKind([&] { wire.call(endpoints); }), APIError::Kind::networkError);
            EXPECT_EQ(backend.server().requests().size(), 1u);
        }
    }
}

TEST_F(ThreadEndpointsTest, IdentifiersStayInTheirSegmentAndTheCursorStaysOneValue)
{
    // The id holds the two characters that would cut a path short or split it. No such thread
    // exists, so the call must end in the server's error.
    EXPECT_EQ(apiErrorKind([&] { run(endpoints.unresolveThread(QStringLiteral("a/b?c"))); }), APIError::Kind::serverError);
    EXPECT_EQ(apiErrorKind([&] {
        run(endpoints.markIncomingMessage(demoThread, QStringLiteral("m/1"), IncomingMessageAction::restore));
    }),
        APIError::Kind::serverError);
    const auto requests = backend.server().requests();
    ASSERT_EQ(requests.size(), 2u);
    // The server records the path decoded, which is why the id reads "a/b?c" again. The empty
    // query on the next line proves that the question mark was escaped.
    EXPECT_EQ(requests[0].path, "/api/private/mobile/threads/a/b?c/resolve");
    EXPECT_EQ(requests[0].query, "");
    EXPECT_EQ(requests[1].path, threadPath + "/incoming/m/1/restore");

    // Holds the characters that divide or end a query, a plus, a space and a letter outside ASCII.
    // Left raw, the ampersand would split the value and the hash would cut it off.
    const QString cursor = QStringLiteral("a&b=c+d#e é");
    backend.server().failNext("GET", "/api/private/mobile/threads", scriptedReply(200, R"({"items":[]})"));
    run(endpoints.threads(cursor, 50));
    const std::string query = backend.server().requests("GET", "/api/private/mobile/threads").at(0).query;
    EXPECT_TRUE(query.starts_with("limit=50&cursor=")) << query;
    const QUrlQuery items(QString::fromStdString(query));
    // Two items, limit and cursor, show that nothing within the cursor was taken for a separator.
    EXPECT_EQ(items.queryItems().size(), 2);
    EXPECT_EQ(items.queryItemValue("cursor", QUrl::FullyDecoded), cursor);
}

// Links decode their ids ("a%2Fb" is "a/b"); the request must carry the id as one segment again.
TEST_F(ThreadEndpointsTest, AThreadIdFromALinkGoesOutAsOneSegment)
{
    httplib::Server raw;
    raw.set_keep_alive_max_count(1); // stopping waits out open connections
    std::mutex mutex;
    std::vector<std::string> targets;
    // Runs on the server's side, off the test's thread, so the list of targets is locked here and
    // wherever the test reads it. The answer is 404 throughout, so a request that was sent ends in
    // a serverError.
    raw.Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        const std::lock_guard lock(mutex);
        targets.push_back(request.target);
        response.status = 404;
        response.set_content(R"({"error":"Not found"})", "application/json");
    });
    // Binding before the thread starts gives the port number that the backend has to be pointed
    // at.
    const int port = raw.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { raw.listen_after_bind(); });
    backend.pointAt(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port)));

    // "../../admin" may be sent, because its slashes are escaped and the whole id stays one
    // segment. ".." alone has nothing to escape and as a segment would mean the parent path, so it
    // must be refused. The "%2E%2E" in the last link shows that this is judged after decoding.
    const struct {
        const char* link;
        QString threadId;
        std::string target; // empty: refused before sending
    } cases[] = {
        {"ai.keldraapp.mac://threads/a%2Fb", "a/b", "/api/private/mobile/threads/a%2Fb"},
        {"https://keldraapp.ai/app/threads/a%3Fb%23c%25", "a?b#c%", "/api/private/mobile/threads/a%3Fb%23c%25"},
        {"ai.keldraapp.mac://threads/..%2F..%2Fadmin", "../../admin", "/api/private/mobile/threads/..%2F..%2Fadmin"},
        {"ai.keldraapp.ios://app/threads/%2E%2E", "..", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        const auto link = ThreadLink::fromURL(QString::fromUtf8(c.link), QStringLiteral("keldraapp.ai"));
        ASSERT_TRUE(link);
        EXPECT_EQ(link->threadId, c.threadId);
        // The list grows over all cases, so its size before the call tells whether this call added
        // a target.
        const std::size_t sent = [&] {
            const std::lock_guard lock(mutex);
            return targets.size();
        }();
        try {
            run(endpoints.thread(link->threadId));
            ADD_FAILURE() << "no reply expected";
        } catch (const APIError& error) {
            // A request that went out ends here through the 404, a refused one in the handler
            // below. The number of targets afterwards tells which of the two took place.
            EXPECT_EQ(error.kind(), APIError::Kind::serverError);
        } catch (const URLError& error) {
            EXPECT_EQ(error.code(), URLError::Code::badURL);
        }
        const std::lock_guard lock(mutex);
        if (c.target.empty()) {
            EXPECT_EQ(targets.size(), sent);
        } else {
            ASSERT_EQ(targets.size(), sent + 1);
            EXPECT_EQ(targets.back(), c.target);
        }
    }
    // Stopping ends the listening call that the thread is in. Joining first would wait for a
    // thread that never returns.
    raw.stop();
    serving.join();
}

TEST_F(ThreadEndpointsTest, TheCapabilityCatalogueIsReadFromItsPath)
{
    const std::string path = "/api/private/mobile/actions/capabilities";
    backend.server().failNext("GET", path,
        scriptedReply(200, R"({"capabilities":[{"id":"email-draft","availability":"available"},{"label":"x"}]})"));
    const auto catalogue = run(endpoints.capabilityCatalog());
    // The first entry has only an id and an availability, so its id is used for the second member
    // as well and the third stays empty. The entry without an id is dropped and does not fail the
    // list.
    EXPECT_EQ(catalogue.capabilities,
        (std::vector<APICapability>{{"email-draft", "email-draft", "", "available"}}));
    expectOneRequest(backend.server().requests(), "GET", path, "", "");
}

TEST_F(ThreadEndpointsTest, AnEmptyIdentifierFailsBeforeAnythingIsSent)
{
    try {
        // An empty id would leave nothing between two slashes of the path, so the call ends in
        // badURL and the server sees no request.
        run(endpoints.setThreadFavorite(QString(), true));
        ADD_FAILURE() << "sent";
    } catch (const URLError& error) {
        EXPECT_EQ(error.code(), URLError::Code::badURL);
    }
    EXPECT_TRUE(backend.server().requests().empty());
}

TEST_F(ThreadEndpointsTest, RepliesDecodeByTheirOwnRules)
{
    const std::string incoming = threadPath + "/incoming/in-demo-1/restore";
    // An empty object is a valid answer here: a missing success reads as not successful, unlike in
    // the strict replies at the end of this test.
    backend.server().failNext("POST", incoming, scriptedReply(200, "{}"));
    EXPECT_FALSE(run(endpoints.markIncomingMessage(demoThread, QStringLiteral("in-demo-1"), IncomingMessageAction::restore))
                     .success);

    // The section and move replies fall back member by member; only a non-object fails them.
    backend.server().failNext("DELETE", threadPath + "/resolve", scriptedReply(200, R"({"listSection":"pending"})"));
    // "pending" is no section the client knows, so it becomes other and not an error.
    EXPECT_EQ(run(endpoints.unresolveThread(demoThread)).section, ThreadListSection::other);
    backend.server().failNext("PUT", threadPath + "/user-state", scriptedReply(200, R"({"listSection":5,"userStatus":"weird"})"));
    // One member has the wrong type and the other an unknown word. Both fall back, so the result
    // equals one made from defaults alone.
    EXPECT_EQ(run(endpoints.setThreadUserState(demoThread, ThreadMove::dismissed)), ThreadMoveResult{});
    backend.server().failNext("POST", threadPath + "/resolve", scriptedReply(200, "[]"));
    EXPECT_EQ(apiErrorKind([&] { run(endpoints.resolveThread(demoThread)); }), APIError::Kind::decodingError);

    // One reply serves all of these: {"taskId":"t"} gives a started action its id but no title,
    // and the others none of the members they need. Each must fail, where the replies above fell
    // back.
    const struct {
        const char* name;
        std::string method;
        std::string path;
        std::function<void()> call;
    } strict[] = {
        {"dismiss without success", "POST", threadPath + "/status/dismiss",
            [&] { run(endpoints.dismissThreadStatus(demoThread)); }},
        {"refresh without queued", "POST", threadPath + "/status/refresh",
            [&] { run(endpoints.refreshThreadStatus(demoThread)); }},
        {"started action without title", "POST", threadPath + "/actions",
            [&] { run(endpoints.startThreadAction(demoThread, QStringLiteral("x"), std::nullopt)); }},
        {"mutation without success", "PUT", threadPath + "/favorite",
            [&] { run(endpoints.setThreadFavorite(demoThread, true)); }},
    };
    for (const auto& c : strict) {
        backend.server().failNext(c.method, c.path, scriptedReply(200, R"({"taskId":"t"})"));
        EXPECT_EQ(apiErrorKind(c.call), APIError::Kind::decodingError) << c.name;
    }
}

TEST_F(ThreadEndpointsTest, TheStandInKeepsEveryChange)
{
    // The changes are all made before the first read, so each of them also has to leave the
    // results of the others standing.
    run(endpoints.updateThread(demoThread, QStringLiteral("Budget & slides")));
    run(endpoints.setThreadFavorite(demoThread, false));
    run(endpoints.dismissThreadStatus(demoThread));
    run(endpoints.resolveThread(demoThread));
    run(endpoints.markIncomingMessage(demoThread, QStringLiteral("in-demo-1"), IncomingMessageAction::dismiss));
    const auto started = run(endpoints.startThreadAction(demoThread, std::nullopt, QStringLiteral("cap-email")));
    run(endpoints.requestThreadSpeech(demoThread, std::nullopt));
    run(endpoints.moveThread(demoThread, QStringLiteral("ws-1")));

    auto detail = run(endpoints.thread(demoThread));
    EXPECT_EQ(detail.subject, "Budget & slides");
    EXPECT_FALSE(detail.isFavorite);
    ASSERT_TRUE(detail.currentStatus);
    EXPECT_TRUE(detail.currentStatus->dismissed);
    // Resolving sets both the section and the user's own status, and both are read back.
    EXPECT_EQ(detail.listSection, ThreadListSection::resolved);
    EXPECT_EQ(detail.userStatus, ThreadUserStatus::resolved);
    EXPECT_TRUE(detail.incomingMessages.empty());
    EXPECT_EQ(detail.actions.back().taskId, started.taskId);
    EXPECT_EQ(detail.ttsStatus, "pending");
    // The detail above still said "pending"; the speech call now answers "ready" with an address,
    // and the detail read at the end of the test agrees.
    const auto speech = run(endpoints.threadSpeech(demoThread));
    EXPECT_EQ(speech.status, "ready");
    EXPECT_TRUE(speech.url);
    // Read as plain JSON, which gives the workspace exactly as the server names it.
    const auto raw = run(client().get<json::Json>(QString::fromStdString(threadPath)));
    EXPECT_EQ(raw["workspaceId"], "ws-1");

    // Each of these three reverses a change made above: the refresh lifts the dismissed mark from
    // the status, unresolve brings back the action section and clears the user's status, and
    // restore returns the message in its new state.
    run(endpoints.refreshThreadStatus(demoThread));
    run(endpoints.unresolveThread(demoThread));
    run(endpoints.markIncomingMessage(demoThread, QStringLiteral("in-demo-1"), IncomingMessageAction::restore));
    detail = run(endpoints.thread(demoThread));
    EXPECT_EQ(detail.incomingMessages.at(0).state, APIThreadIncomingMessage::State::new_);
    EXPECT_FALSE(detail.currentStatus->dismissed);
    EXPECT_EQ(detail.listSection, ThreadListSection::action);
    EXPECT_EQ(detail.userStatus, ThreadUserStatus::unset);
    EXPECT_EQ(detail.ttsStatus, "ready");
}

TEST_F(ThreadEndpointsTest, ADismissedThreadLeavesTheListUntilRestored)
{
    // Checked first, so that the absence further down can only be due to the dismissal.
    ASSERT_TRUE(listed(demoThread));
    const auto moved = run(endpoints.setThreadUserState(demoThread, ThreadMove::dismissed));
    EXPECT_TRUE(moved.archived);
    EXPECT_EQ(moved.userStatus, ThreadUserStatus::dismissed);
    EXPECT_FALSE(listed(demoThread));
    EXPECT_TRUE(archived(demoThread));
    // A dismissed thread leaves the list but can still be read by its id, and says itself that it
    // is archived.
    EXPECT_TRUE(run(endpoints.thread(demoThread)).archived);

    run(endpoints.restoreThread(demoThread));
    EXPECT_TRUE(listed(demoThread));
    EXPECT_FALSE(archived(demoThread));
    const auto detail = run(endpoints.thread(demoThread));
    EXPECT_FALSE(detail.archived);
    // Restoring takes back the user's status as well as the archived mark.
    EXPECT_EQ(detail.userStatus, ThreadUserStatus::unset);
}

// The stand-in on its own, over plain HTTP: another user's Thread, a missing one and bodies that
// do not fit.
class ThreadRoutesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::filesystem::path folder = dir.path().toStdString();
        // The second user's row is written before the server opens the same folder. The Store is a
        // temporary, gone by the end of this statement.
        devserver::Store(folder).withDatabase([](SQLite::Database& db) {
            db.exec("INSERT INTO users (id, name) VALUES ('other-user', 'Other User')");
        });
        server = std::make_unique<devserver::DevServer>(devserver::DevServer::Options{folder, 0});
        server->start();
        server->acceptToken("demo-token");
        server->acceptToken("other-token", "other-user");
    }

    // Sends one request as the owner of the token and reduces the outcome to its status code,
    // which is all these tests compare.
    int status(const std::string& token, const std::string& method, const std::string& path, const std::string& body)
    {
        httplib::Client http(server->baseURL());
        const httplib::Headers headers{{"Authorization", "Bearer " + token}};
        const httplib::Request request = [&] {
            httplib::Request r;
            r.method = method;
            r.path = path;
            r.headers = headers;
            r.body = body;
            if (!body.empty())
                r.set_header("Content-Type", "application/json");
            return r;
        }();
        const auto result = http.send(request);
        // No reply at all gives -1, which equals no HTTP status, so a lost connection fails the
        // comparison and cannot pass for an answer.
        return result ? result->status : -1;
    }

    // Declared before server and so destroyed after it: the folder is deleted only once the server
    // that works in it is gone.
    QTemporaryDir dir;
    std::unique_ptr<devserver::DevServer> server;
};

TEST_F(ThreadRoutesTest, AnotherUsersThreadIsNotFound)
{
    const std::string mobile = "/api/private/mobile/threads/";
    // Each row holds the method and the parts of the path before and after the thread id, so one
    // row can be tried with several ids.
    const std::array<std::string, 3> routes[] = {
        {"GET", mobile, ""},
        {"PUT", mobile, "/favorite"},
        {"POST", mobile, "/resolve"},
        {"DELETE", mobile, "/resolve"},
        {"PUT", mobile, "/user-state"},
        {"POST", mobile, "/restore"},
        {"POST", mobile, "/incoming/in-demo-1/seen"},
        {"GET", mobile, "/tts"},
        {"PATCH", "/api/private/threads/", ""},
    };
    // Holds a valid value for both routes that demand one, and the other routes can do with it as
    // well. A 404 is then due to the thread and not to the body.
    const std::string body = R"({"isFavorite":true,"choice":"later"})";
    for (const auto& [method, prefix, suffix] : routes) {
        // Someone else's thread and one that does not exist must answer alike, so the status does
        // not give away that the thread exists.
        EXPECT_EQ(status("other-token", method, prefix + "thr-demo-1" + suffix, body), 404) << method << suffix;
        EXPECT_EQ(status("demo-token", method, prefix + "nope" + suffix, body), 404) << method << suffix;
    }
    // The other user's token is valid in itself, as its own list answers 200, and the owner can
    // still read the thread. The 404s above are therefore about who asks for what.
    EXPECT_EQ(status("other-token", "GET", "/api/private/mobile/threads?limit=50", ""), 200);
    EXPECT_EQ(status("demo-token", "GET", threadPath, ""), 200);
}

TEST_F(ThreadRoutesTest, BodiesAndQueriesThatDoNotFitAreRefused)
{
    // The reasons differ: text that is no JSON, a missing member, a wrong type, an unknown word, a
    // limit that is zero or no number, an unknown cursor. An empty body is refused as well where
    // the client sends "{}", so the two are not interchangeable.
    const std::array<std::string, 3> cases[] = {
        {"PUT", threadPath, "not json"},
        {"PUT", threadPath, "{}"},
        {"PUT", threadPath + "/favorite", R"({"isFavorite":"yes"})"},
        {"PUT", threadPath + "/user-state", R"({"choice":"archive"})"},
        {"POST", threadPath + "/actions", "{}"},
        {"POST", threadPath + "/actions", R"({"title":7})"},
        {"POST", threadPath + "/resolve", ""},
        {"PATCH", "/api/private/threads/thr-demo-1", R"({"workspaceId":1})"},
        {"POST", "/api/private/threads", R"({"limit":200,"force":true})"},
        {"POST", "/api/private/threads", R"({"limit":200,"force":true,"refresh":"all"})"},
        {"GET", "/api/private/mobile/threads?limit=0", ""},
        {"GET", "/api/private/mobile/threads?limit=ten", ""},
        {"GET", "/api/private/mobile/threads?limit=5&cursor=unknown", ""},
    };
    for (const auto& [method, path, body] : cases)
        EXPECT_EQ(status("demo-token", method, path, body), 400) << method << path << body;
    // The same cursor works for the demo user in the wire cases. For a user who does not own that
    // thread it counts as unknown.
    EXPECT_EQ(status("other-token", "GET", "/api/private/mobile/threads?limit=5&cursor=thr-demo-2", ""), 400);
}

} // namespace
