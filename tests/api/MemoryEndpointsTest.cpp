/*
 * Checks the memory endpoints from both ends. On the client side a table pairs each operation with
 * the request it must send and checks on its reply; one test runs the table normally and another
 * with closed connections, while further tests cover escaping, omitted fields, strict decoding and
 * effects that last between calls. On the server side the route handlers are called directly with
 * a chosen user, to check ownership and the refusal of malformed bodies. Each test has its own
 * fixture, so changes last within a test but not beyond it.
 */
#include "api/APIError.h"
#include "api/catalog/MemoryEndpoints.h"
#include "core/JsonCoder.h"
#include "devserver/MemoryJobs.h"
#include "devserver/MemoryRoutes.h"
#include "devserver/ShapeLog.h"
#include "devserver/Router.h"
#include "devserver/Store.h"
#include "devserver/UploadSigner.h"
#include "support/APIErrorKind.h"
#include "support/RunTask.h"
#include "support/SentRequest.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QTemporaryDir>
#include <QUrlQuery>

#include <httplib.h>

#include <gtest/gtest.h>

#include <functional>

using namespace keldra;
using namespace keldra::test;
using devserver::Fault;

namespace {

// The seeded recording that most operations act on; the tests rely on its title, its edited
// transcript and its lack of uploaded audio.
constexpr char demoMemory[] = "mem-demo-1";
constexpr char textNote[] = "mem-demo-2";

// One catalog operation against the stand-in: what it must send and a check of what it returns.
struct MemoryOperation {
    const char* name;
    // Runs the operation and holds its expectations on the reply. These follow the co_await, so
    // they are skipped when the call throws.
    std::function<QCoro::Task<void>(const MemoryEndpoints&)> call;
    std::string method;
    std::string path;
    std::string query;
    // Expected JSON body; empty for none.
    std::string body;
    // Marks operations that may be sent again after a lost connection; it sets the expected
    // outcome and request count in the connection test.
    bool isRead = false;
};

// The order matters: the entries run one after another against the same server. The first expects
// the title "Planning sync", which a later entry changes to "Budget sync", and improveMemoryNotes
// needs the notes that setMemoryNotes saved.
std::vector<MemoryOperation> memoryOperations()
{
    // The lambdas copy this identifier, because they are called after this function has returned.
    const QString id = QString::fromLatin1(demoMemory);
    const std::string m = std::string("/api/private/mobile/memories/") + demoMemory;
    return {
        {"memory", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const auto memory = co_await c.memory(id);
             EXPECT_EQ(memory.id, id);
             EXPECT_EQ(memory.title, "Planning sync");
             EXPECT_EQ(memory.durationSeconds, 1820);
             EXPECT_EQ(memory.transcript->segments->size(), 6u);
         }, "GET", m, "", "", true},
        {"memories", [](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const auto page = co_await c.memories(30);
             // Holds because this entry runs before createTextNote, which adds a memory. Both
             // memories fit in the limit of 30, so there is no cursor for a next page.
             EXPECT_EQ(page.totalCount, 2);
             EXPECT_EQ(page.nextCursor, std::nullopt);
             // The size is tested first, so a short page fails the check instead of being indexed
             // past its end.
             EXPECT_TRUE(page.items.size() == 2u && page.items[0].id == QLatin1String(textNote));
         }, "GET", "/api/private/mobile/memories", "limit=30", "", true},
        {"searchMemories", [](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // The capital S is deliberate input: the memory is titled "Planning sync", and the
             // search must still find it, while the request keeps the query's own spelling.
             const auto found = co_await c.searchMemories(QStringLiteral("Sync"), 20);
             EXPECT_EQ(found.query, "Sync");
             EXPECT_EQ(found.items.size(), 1u);
             EXPECT_TRUE(!found.items.empty() && found.items[0].id == QLatin1String(demoMemory));
         }, "GET", "/api/private/mobile/memories/search", "q=Sync&limit=20", "", true},
        {"setMemoryNotes", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             EXPECT_TRUE((co_await c.setMemoryNotes(id, QStringLiteral("Slides by Wednesday"))).success);
         }, "PUT", m + "/notes", "", R"({"notes":"Slides by Wednesday"})"},
        {"setMemoryAttendees", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const std::vector<QString> attendees{QString::fromLatin1("Dana Reyes")};
             EXPECT_EQ((co_await c.setMemoryAttendees(id, attendees)).attendees, attendees);
         }, "PUT", m + "/attendees", "", R"({"attendees":["Dana Reyes"]})"},
        {"setMemoryTitle", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const auto reply = co_await c.setMemoryTitle(id, QStringLiteral("Budget sync"));
             EXPECT_TRUE(reply.success);
             EXPECT_TRUE(reply.updatedAt);
         }, "PUT", m + "/title", "", R"({"title":"Budget sync"})"},
        {"setMemoryFavorite", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             EXPECT_TRUE((co_await c.setMemoryFavorite(id, true)).success);
         }, "PUT", m + "/favorite", "", R"({"isFavorite":true})"},
        {"setMemoryCapture", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // A person is written as an object with name and email, a text as a bare string. The
             // map iterates in key order, so counterpart comes before focus.
             const std::map<QString, CaptureInputValue> inputs{
                 {"counterpart", CaptureInputValue::person({"Dana", QStringLiteral("dana@example.com")})},
                 {"focus", CaptureInputValue::text("Budget")}};
             EXPECT_TRUE((co_await c.setMemoryCapture(id, QStringLiteral("1-1-notes"), inputs)).success);
         }, "PUT", m + "/capture", "",
            R"({"captureType":"1-1-notes","captureInputs":{"counterpart":{"name":"Dana","email":"dana@example.com"},"focus":"Budget"}})"},
        {"createTextNote", [](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const auto note = co_await c.createTextNote(QStringLiteral("note-new-1"), QStringLiteral("Groceries"));
             // The creation time is not known beforehand, so it is taken from the reply itself;
             // the comparison really tests the other fields.
             EXPECT_EQ(note, (TextNoteCreated{"note-new-1", "Groceries", note.createdAt, true}));
         }, "POST", "/api/private/mobile/memories/text-notes", "", R"({"id":"note-new-1","title":"Groceries"})"},
        {"nameTextNote", [](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const auto naming = co_await c.nameTextNote(QString::fromLatin1(textNote));
             EXPECT_EQ(naming, (TextNoteNaming{true, "Ideas and follow-ups", {}}));
         }, "POST", std::string("/api/private/mobile/memories/") + textNote + "/name", "", "{}"},
        {"improveMemoryNotes", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // The saved notes, as set above: only those are improved.
             const auto result = co_await c.improveMemoryNotes(id, QStringLiteral("Slides by Wednesday"));
             EXPECT_TRUE(result.improved);
             EXPECT_TRUE(result.text && result.model);
         }, "POST", m + "/improve-notes", "", R"({"text":"Slides by Wednesday"})"},
        {"retranscribeMemory", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const auto reply = co_await c.retranscribeMemory(id, QStringLiteral("large-v3"), true);
             EXPECT_EQ(reply, (RetranscribeResponse{true, true, {}, true}));
         }, "POST", m + "/retranscribe", "", R"({"model":"large-v3","overwriteEdits":true})"},
        {"summarizeMemory", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // An empty map and an absent value differ: the map is sent as "captureInputs":{},
             // while the two nullopt fields leave no key at all.
             MemorySummarizeBody body{std::nullopt, QStringLiteral("meeting-notes"),
                 std::map<QString, CaptureInputValue>{}, std::nullopt};
             EXPECT_TRUE((co_await c.summarizeMemory(id, std::move(body))).ok);
         }, "POST", m + "/summarize", "", R"({"captureType":"meeting-notes","captureInputs":{}})"},
        {"potentialActions", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             const auto actions = co_await c.potentialActions(id);
             EXPECT_EQ(actions.items.size(), 3u);
             EXPECT_TRUE(!actions.items.empty() && actions.items[0].taskId == QStringLiteral("task-demo-1"));
             EXPECT_EQ(actions.threads.size(), 3u);
             EXPECT_TRUE(actions.threadsBuilt);
         }, "GET", m + "/potential-actions", "", "", true},
        {"takePotentialAction", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // The 0 is the action's position and becomes part of the path. It leads to the task
             // that the first item of potentialActions names.
             const auto taken = co_await c.takePotentialAction(id, 0);
             EXPECT_EQ(taken.taskId, "task-demo-1");
         }, "POST", m + "/potential-actions/0/take", "", "{}"},
        {"linkCalendarEvent", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // The final argument true adds "source":"auto" after the target's own keys. The
             // nullopt series and the snapshot's last field leave no key behind.
             MemoryCalendarLinkTarget target{QStringLiteral("google-demo"), QStringLiteral("primary"),
                 QStringLiteral("ev-standup"), std::nullopt,
                 MemoryCalendarLinkTarget::Snapshot{QStringLiteral("Team stand-up"),
                     QStringLiteral("2025-03-03T11:50:00Z"), QStringLiteral("2025-03-03T12:20:00Z"), std::nullopt}};
             co_await c.linkCalendarEvent(id, std::move(target), true);
         }, "PUT", m + "/calendar-link", "",
            R"({"providerId":"google-demo","calendarId":"primary","eventId":"ev-standup","snapshot":)"
            R"({"title":"Team stand-up","scheduledStart":"2025-03-03T11:50:00Z","scheduledEnd":"2025-03-03T12:20:00Z"},)"
            R"("source":"auto"})"},
        {"linkCalendarEvent by the user", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // The reverse of the entry above: a series but no snapshot, and with false no source
             // key is sent.
             MemoryCalendarLinkTarget target{QStringLiteral("google-demo"), QStringLiteral("primary"),
                 QStringLiteral("ev-review"), QStringLiteral("series-1"), std::nullopt};
             co_await c.linkCalendarEvent(id, std::move(target), false);
         }, "PUT", m + "/calendar-link", "",
            R"({"providerId":"google-demo","calendarId":"primary","eventId":"ev-review","seriesId":"series-1"})"},
        {"unlinkCalendarEvent", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // Unlinking and rejecting share the method and path; the reject item in the query is
             // all that tells the two requests apart.
             co_await c.unlinkCalendarEvent(id);
         }, "DELETE", m + "/calendar-link", "", ""},
        {"rejectCalendarEvent", [id](const MemoryEndpoints& c) -> QCoro::Task<void> {
             // The identifier holds characters that would break a query. Space becomes %20, é its
             // two UTF-8 bytes %C3%A9, & becomes %26, = becomes %3D and + becomes %2B, so x=1 does
             // not turn into an item of its own.
             co_await c.rejectCalendarEvent(id, QStringLiteral("ev-standup_2 é&x=1+"));
         }, "DELETE", m + "/calendar-link", "reject=ev-standup_2%20%C3%A9%26x%3D1%2B", ""},
    };
}

class MemoryEndpointsTest : public ::testing::Test {
protected:
    APIClient& client() { return backend.client(); }
    // Reads a memory as plain JSON, which lets a test compare keys and nested shapes as the server
    // sent them.
    json::Json detail(const char* id)
    {
        return runTask(client().get<json::Json>(QStringLiteral("/api/private/mobile/memories/") + QLatin1String(id)));
    }
    // Must stay above endpoints: members are initialised in declaration order, and endpoints takes
    // its client from the backend.
    TestBackend backend;
    const MemoryEndpoints endpoints{backend.client()};
};

TEST_F(MemoryEndpointsTest, EachOperationSendsItsRequestAndDecodesTheReply)
{
    // The table lives until the loop ends, which the calls need: a suspended lambda coroutine
    // still reads its captures from the lambda object stored in the table.
    for (const MemoryOperation& operation : memoryOperations()) {
        SCOPED_TRACE(operation.name);
        // Without this the requests of earlier entries would count too, and the check for a single
        // request would fail from the second entry on.
        backend.server().clearRequests();
        runTask(operation.call(endpoints));
        test::expectOneRequest(backend.server().requests(), operation.method, operation.path, operation.query, operation.body);
    }
}

TEST_F(MemoryEndpointsTest, OnlyReadsAreResentAfterAConnectionCloses)
{
    for (const MemoryOperation& operation : memoryOperations()) {
        SCOPED_TRACE(operation.name);
        backend.server().clearRequests();
        // Replaces just the next matching answer. A read that is sent again therefore gets the
        // server's regular reply, and the expectations in its table entry run on that.
        backend.server().failNext(operation.method, operation.path, truncatedReply("{}"));
        const auto failure = apiErrorKind([&] { runTask(operation.call(endpoints)); });
        // No error kind means the call succeeded. For a write, the client cannot know whether the
        // server acted before the connection closed; sending it again could apply it twice, so it
        // fails after one request.
        EXPECT_EQ(failure, operation.isRead ? std::nullopt : std::optional(APIError::Kind::networkError));
        EXPECT_EQ(backend.server().requests(operation.method, operation.path).size(), operation.isRead ? 2u : 1u);
    }
}

TEST_F(MemoryEndpointsTest, IdentifiersAndQueriesCannotChangeTheEndpoint)
{
    // The reply is scripted because no memory has this identifier. The recorded path shows its
    // slash and question mark as part of the path; an unescaped question mark would have moved
    // "c/title" into the query.
    backend.server().failNext("PUT", "/api/private/mobile/memories/a/b?c/title", scriptedReply(200, R"({"success":true})"));
    runTask(endpoints.setMemoryTitle(QStringLiteral("a/b?c"), QStringLiteral("T")));
    EXPECT_EQ(backend.server().requests().back().path, "/api/private/mobile/memories/a/b?c/title");
    EXPECT_EQ(backend.server().requests().back().query, "");

    const QString query = QStringLiteral("R&D = 100% #1+");
    runTask(endpoints.searchMemories(query, 20));
    const auto request = backend.server().requests().back();
    const QUrlQuery items(QString::fromStdString(request.query));
    // An unescaped & would split "R&D" and give a third item. This is an ASSERT because the next
    // line indexes the list.
    ASSERT_EQ(items.queryItems().size(), 2);
    EXPECT_EQ(items.queryItems()[0].first, "q");
    // Decoding brings back the exact text, including the percent sign, the # and the plus.
    EXPECT_EQ(items.queryItemValue("q", QUrl::FullyDecoded), query);
    EXPECT_TRUE(request.query.ends_with("&limit=20"));
}

TEST_F(MemoryEndpointsTest, AbsentOptionalsAreLeftOutOfBodies)
{
    const auto note = runTask(endpoints.createTextNote(QStringLiteral("note-plain"), std::nullopt));
    EXPECT_EQ(backend.server().requests().back().body, R"({"id":"note-plain"})");
    // With no title in the body, the server supplies one.
    EXPECT_EQ(note.title, "Untitled note");
    runTask(endpoints.retranscribeMemory(QString::fromLatin1(demoMemory), std::nullopt, true));
    EXPECT_EQ(backend.server().requests().back().body, R"({"overwriteEdits":true})");
    // An empty list is a value, not an absent one: it is sent as [], which says that there are no
    // attendees.
    runTask(endpoints.setMemoryAttendees(QString::fromLatin1(demoMemory), {}));
    EXPECT_EQ(backend.server().requests().back().body, R"({"attendees":[]})");
}

TEST_F(MemoryEndpointsTest, StrictRepliesFailAsDecodingErrors)
{
    const std::string capture = std::string("/api/private/mobile/memories/") + demoMemory + "/capture";
    // Both scripted replies have status 200, so the failure can come only from decoding. Here the
    // success key is missing, as the reply says "ok" instead.
    backend.server().failNext("PUT", capture, scriptedReply(200, R"({"ok":true})"));
    EXPECT_EQ(apiErrorKind([&] {
        runTask(endpoints.setMemoryCapture(QString::fromLatin1(demoMemory), QStringLiteral("standup"), {}));
    }), APIError::Kind::decodingError);
    const std::string notes = std::string("/api/private/mobile/memories/") + demoMemory + "/improve-notes";
    // The text "yes" is not accepted where a boolean is expected.
    backend.server().failNext("POST", notes, scriptedReply(200, R"({"improved":"yes"})"));
    EXPECT_EQ(apiErrorKind([&] {
        runTask(endpoints.improveMemoryNotes(QString::fromLatin1(demoMemory), QStringLiteral("x")));
    }), APIError::Kind::decodingError);
}

TEST_F(MemoryEndpointsTest, ChangesShowInTheNextDetailRead)
{
    const QString id = QString::fromLatin1(demoMemory);
    runTask(endpoints.setMemoryNotes(id, QStringLiteral("Bring the numbers")));
    runTask(endpoints.setMemoryTitle(id, QStringLiteral("Budget sync")));
    runTask(endpoints.setMemoryAttendees(id, {QStringLiteral("Ann"), QStringLiteral("Bo")}));
    runTask(endpoints.setMemoryFavorite(id, true));
    runTask(endpoints.setMemoryCapture(id, QStringLiteral("1-1-notes"), {{"counterpart", CaptureInputValue::person({"Ann", {}})}}));
    // The last argument is true because the seeded transcript has edits, and a rebuild without
    // that permission is refused. The detail read below then expects the status "processing".
    runTask(endpoints.retranscribeMemory(id, std::nullopt, true));

    const auto memory = runTask(endpoints.memory(id));
    EXPECT_EQ(memory.title, "Budget sync");
    EXPECT_EQ(memory.notes, "Bring the numbers");
    EXPECT_EQ(memory.captureType, "1-1-notes");
    EXPECT_EQ(memory.status, "processing");
    // Read again as raw JSON to compare the stored shapes; the person given without an email must
    // come back without that key.
    const auto raw = detail(demoMemory);
    EXPECT_EQ(raw["attendees"], json::Json::parse(R"(["Ann","Bo"])"));
    EXPECT_EQ(raw["isFavorite"], true);
    EXPECT_EQ(raw["captureInputs"], json::Json::parse(R"({"counterpart":{"name":"Ann"}})"));

    // The word occurs in the new notes but not in the new title, so a hit shows that the search
    // covers notes as set a moment ago.
    const auto found = runTask(endpoints.searchMemories(QStringLiteral("numbers"), 5));
    ASSERT_EQ(found.items.size(), 1u);
    EXPECT_EQ(found.items[0].title, "Budget sync");
    EXPECT_TRUE(found.items[0].isFavorite);
}

TEST_F(MemoryEndpointsTest, ARebuildOverAnEditedTranscriptIsRefusedUntilTheEditsMayGo)
{
    const QString id = QString::fromLatin1(demoMemory);
    try {
        runTask(endpoints.retranscribeMemory(id, std::nullopt, false));
        // Reached only if the rebuild was accepted. Without it a call that did not throw would
        // pass unnoticed.
        ADD_FAILURE() << "the edited transcript was rebuilt";
    } catch (const APIError& error) {
        EXPECT_TRUE(error.isTranscriptEdited()) << error.userMessage().toStdString();
    }
    // The same request with permission to drop the edits goes through, so the refusal above came
    // from the edits.
    EXPECT_TRUE(runTask(endpoints.retranscribeMemory(id, std::nullopt, true)).ok);
}

TEST_F(MemoryEndpointsTest, TextNotesAreCreatedOnceAndNamedFromTheirNotes)
{
    const auto created = runTask(endpoints.createTextNote(QStringLiteral("note-7"), std::nullopt));
    // Repeating an identifier returns the existing note: title and creation time stay as they
    // were, "Other" is ignored, and created is false.
    const auto again = runTask(endpoints.createTextNote(QStringLiteral("note-7"), QStringLiteral("Other")));
    EXPECT_TRUE(created.created);
    EXPECT_EQ(again, (TextNoteCreated{"note-7", "Untitled note", created.createdAt, false}));

    // The note has no notes yet, so there is nothing to name it from. That is a normal reply with
    // a reason, not an error.
    const auto empty = runTask(endpoints.nameTextNote(QStringLiteral("note-7")));
    EXPECT_FALSE(empty.named);
    EXPECT_TRUE(empty.reason);
    runTask(endpoints.setMemoryNotes(QStringLiteral("note-7"), QStringLiteral("Milk, eggs")));
    EXPECT_TRUE(runTask(endpoints.nameTextNote(QStringLiteral("note-7"))).named);
    // Naming also stores the title, as a fresh read of the memory shows.
    EXPECT_EQ(runTask(endpoints.memory(QStringLiteral("note-7"))).title, "Ideas and follow-ups");
    // A refusal carried inside a successful reply: the call does not throw, so a caller has to
    // look at the fields.
    const auto rebuild = runTask(endpoints.retranscribeMemory(QStringLiteral("note-7"), std::nullopt, false));
    EXPECT_EQ(rebuild, (RetranscribeResponse{false, {}, QStringLiteral("This memory has no recording."), false}))
        << "nothing to follow: the rebuild ends at the reply";
}

TEST_F(MemoryEndpointsTest, UnknownMemoriesAnswerNotFound)
{
    const QString missing = QStringLiteral("mem-missing");
    // Stored as functions so that each call starts inside the try block below. The vector also
    // keeps the lambdas alive while their coroutines run.
    const std::vector<std::function<QCoro::Task<void>()>> calls{
        [&]() -> QCoro::Task<void> { co_await endpoints.memory(missing); },
        [&]() -> QCoro::Task<void> { co_await endpoints.memoryAudio(missing); },
        // Notes are left out: a recording's notes may be the first write of its memory.
        [&]() -> QCoro::Task<void> { co_await endpoints.setMemoryTitle(missing, QStringLiteral("x")); },
        [&]() -> QCoro::Task<void> { co_await endpoints.setMemoryFavorite(missing, true); },
        [&]() -> QCoro::Task<void> { co_await endpoints.nameTextNote(missing); },
        [&]() -> QCoro::Task<void> { co_await endpoints.retranscribeMemory(missing, std::nullopt, false); },
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        try {
            runTask(calls[i]());
            ADD_FAILURE() << "call " << i << " succeeded";
        } catch (const APIError& error) {
            // The index tells the calls apart in a failure message, since they carry no names. An
            // exception of another type would leave the loop and fail the test.
            EXPECT_EQ(error.statusCode(), 404) << "call " << i;
        }
    }
    // The seeded memory has no uploaded audio yet.
    EXPECT_EQ(apiErrorKind([&] { runTask(endpoints.memoryAudio(QString::fromLatin1(demoMemory))); }),
        APIError::Kind::serverError);
}

// The routes themselves, called as another user: nothing of demo-user's is visible or changeable.
class MemoryRoutesTest : public ::testing::Test {
protected:
    MemoryRoutesTest()
        : store(std::filesystem::path(data.path().toStdString())), signer(nullptr), shapes(store), jobs(store, shapes)
    {
        devserver::addMemoryRoutes(router, store, signer, shapes, jobs);
    }

    // Finds the route and runs its handler in place, without a network or a login; the given
    // userId is taken as the signed-in user. The http object carries just method, path and body,
    // and path parameters come from the match.
    devserver::Reply call(const std::string& method, const std::string& path, const std::string& body,
        const std::string& userId)
    {
        httplib::Request http;
        http.method = method;
        http.path = path;
        http.body = body;
        const auto match = router.find(method, path);
        // This text is "Not found", while the ownership test looks for "Memory not found", so a
        // route that does not exist cannot pass for a hidden memory.
        if (!match)
            return devserver::errorReply(404, "Not found", "NOT_FOUND");
        return match->route->handler(devserver::RouteRequest{http, match->params, userId});
    }

    // Declared first and so destroyed last: the folder outlives the store that works in it. The
    // router goes first, before the objects its routes were given.
    QTemporaryDir data;
    devserver::Store store;
    devserver::UploadSigner signer;
    devserver::ShapeLog shapes;
    devserver::MemoryJobs jobs;
    devserver::Router router;
};

TEST_F(MemoryRoutesTest, AnotherUsersMemoryIsNotFound)
{
    const std::string m = std::string("/api/private/mobile/memories/") + demoMemory;
    const std::vector<std::tuple<std::string, std::string, std::string>> requests{
        {"GET", m, ""}, {"GET", m + "/audio", ""},
        {"POST", m + "/audio", R"({"filename":"a.m4a","kind":"recording"})"},
        {"PUT", m + "/notes", R"({"notes":"x"})"}, {"PUT", m + "/title", R"({"title":"x"})"},
        {"PUT", m + "/attendees", R"({"attendees":[]})"}, {"PUT", m + "/favorite", R"({"isFavorite":true})"},
        {"PUT", m + "/capture", R"({"captureType":"standup","captureInputs":{}})"},
        {"POST", m + "/name", "{}"}, {"POST", m + "/improve-notes", R"({"text":"x"})"},
        {"POST", m + "/retranscribe", R"({"overwriteEdits":false})"}, {"POST", m + "/summarize", "{}"},
    };
    // Status alone is not enough, because the owner can also get a 404, for instance for audio
    // that was not uploaded. The message tells the two apart.
    const auto notFound = [](const devserver::Reply& reply) {
        return reply.status == 404 && reply.body.find("Memory not found") != std::string::npos;
    };
    for (const auto& [method, path, body] : requests) {
        EXPECT_TRUE(notFound(call(method, path, body, "other-user"))) << method << ' ' << path;
        // The same request from the owner must get past the memory lookup, which shows that the
        // refusal above came from the user. Other errors are allowed here, such as a rebuild
        // refused because of edits.
        EXPECT_FALSE(notFound(call(method, path, body, "demo-user"))) << method << ' ' << path;
    }
    // The identifier belongs to demo-user's memory. The same user repeating an identifier gets the
    // existing note back, but another user gets a conflict.
    const auto taken = call("POST", "/api/private/mobile/memories/text-notes", R"({"id":"mem-demo-1"})", "other-user");
    EXPECT_EQ(taken.status, 409);
}

TEST_F(MemoryRoutesTest, MalformedBodiesAreRefused)
{
    const std::string m = std::string("/api/private/mobile/memories/") + demoMemory;
    // Covers text that is not JSON, wrong types, a mixed array, missing required keys, a wrongly
    // cased kind, a negative size, an array in place of an object and an explicit null.
    const std::vector<std::tuple<std::string, std::string, std::string>> requests{
        {"PUT", m + "/notes", "not json"}, {"PUT", m + "/notes", R"({"notes":3})"},
        {"PUT", m + "/attendees", R"({"attendees":["a",1]})"}, {"PUT", m + "/favorite", R"({"isFavorite":"yes"})"},
        {"PUT", m + "/capture", R"({"captureType":"standup","captureInputs":{"a":1}})"},
        {"PUT", m + "/capture", R"({"captureType":"standup"})"},
        {"POST", m + "/audio", R"({"filename":"a.m4a","kind":"Recording"})"},
        {"POST", m + "/audio", R"({"filename":"a.m4a","size":-1,"kind":"recording"})"},
        {"POST", m + "/retranscribe", R"({"model":"m"})"}, {"POST", m + "/name", "[]"},
        {"POST", m + "/summarize", R"({"force":"yes"})"}, {"POST", m + "/summarize", R"({"captureInputs":{"a":1}})"},
        {"POST", m + "/summarize", R"({"captureType":7})"}, {"POST", m + "/improve-notes", R"({"text":null})"},
        {"POST", "/api/private/mobile/memories/text-notes", R"({"title":"no id"})"},
    };
    // Sent as the owner of the memory, so that a 404 for a foreign memory cannot take the place of
    // the expected 400.
    for (const auto& [method, path, body] : requests)
        EXPECT_EQ(call(method, path, body, "demo-user").status, 400) << method << ' ' << path << ' ' << body;
}

} // namespace
