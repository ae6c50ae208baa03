/*
 * Checks the routes behind a memory's screen by sending HTTP requests to a DevServer with demo
 * data and then reading the rows they leave in its shape log. Summaries and rebuilt transcripts
 * run as jobs that move on when a test steps them, so each state in between can be seen. After
 * changes to the detail, the row's "detailVersion" is compared with the one the program's own code
 * computes from the same columns, and the two must agree. A second user's token shows what is
 * hidden from others.
 */
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"
#include "storage/DetailVersion.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {

constexpr const char* user = "demo-user";
constexpr const char* meeting = "/api/private/mobile/memories/mem-demo-1";

// A status of 0 means that no reply came, which matches none of the expected codes.
struct Answer {
    int status = 0;
    ordered_json body;
};

// The memory screen's routes on the stand-in, over HTTP, and the shape rows they leave behind.
class MemoryDetailRoutesTest : public ::testing::Test {
protected:
    // The demo rows are seeded for the first user alone, so the second token belongs to someone
    // without these memories.
    MemoryDetailRoutesTest()
    {
        server.start();
        server.acceptToken("owner-token", user);
        server.acceptToken("other-token", "demo-user-2");
        server.seedDemoShapes(user);
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(std::chrono::seconds(20));
    }

    // GET ignores the body, and a method other than GET or PUT is sent as POST. A reply that is
    // not JSON gives a discarded value instead of throwing, so the status can still be checked.
    Answer send(const std::string& method, const std::string& path, const std::string& body = "{}",
        const char* token = "owner-token")
    {
        const httplib::Headers headers{{"Authorization", std::string("Bearer ") + token}};
        const auto result = method == "GET" ? client->Get(path, headers)
            : method == "PUT"               ? client->Put(path, headers, body, "application/json")
                                            : client->Post(path, headers, body, "application/json");
        if (!result)
            return {};
        return {result->status, ordered_json::parse(result->body, nullptr, false)};
    }

    // Filters by table and id and takes at most one row. An unknown id gives an empty row, whose
    // columns then all read as absent.
    ShapeLog::Row row(const std::string& table, const std::string& id)
    {
        const auto rows = server.shapeLog().read(ShapeLog::Query{user, table, std::pair{std::string("id"), id}, {}}, -1, 1)
                              .operations;
        return rows.empty() ? ShapeLog::Row{} : rows.front().value;
    }

    ShapeLog::Row memoryRow(const std::string& id = "mem-demo-1") { return row("Transcript", id); }

    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

// Keeps a missing column apart from one that is NULL, and turns both into text, so that a failed
// comparison shows which it was.
std::string column(const ShapeLog::Row& row, const char* name)
{
    const auto found = row.find(name);
    return found == row.end() ? "<absent>" : found->second.value_or("<null>");
}

// The marks for absent and NULL are not JSON, so such a column gives a discarded value, not an
// exception.
ordered_json jsonColumn(const ShapeLog::Row& row, const char* name)
{
    return ordered_json::parse(column(row, name), nullptr, false);
}

// The version the program computes over its copy of the row: each detail column a text or NULL.
std::string programsVersion(const ShapeLog::Row& row)
{
    keldra::json::Json local = keldra::json::Json::object();
    // These are the columns that count as detail. One that is missing and one that is NULL both
    // become JSON null, so they make no difference to the version.
    for (const char* name : {"rawOutput", "editedOutput", "output", "meeting", "file", "data", "userNotes"}) {
        const auto found = row.find(name);
        local[name] = found != row.end() && found->second ? keldra::json::Json(*found->second) : keldra::json::Json();
    }
    // Without a version the result is an empty string. That differs from the "<null>" that
    // column() gives, so a row without detail cannot pass the comparison by accident.
    return keldra::localDetailVersion(QStringLiteral("transcript"), local).value_or(QString()).toStdString();
}

std::pair<std::string, std::string> jobState(const ShapeLog::Row& row)
{
    return {column(row, "processingStatus"), column(row, "progress")};
}

TEST_F(MemoryDetailRoutesTest, SeededMeetingAndNoteCarryTheirDetailInTheVersionTheProgramComputes)
{
    const ShapeLog::Row seeded = memoryRow();
    EXPECT_EQ(column(seeded, "detailVersion"), programsVersion(seeded));
    const ordered_json minutes = jsonColumn(seeded, "meeting")["minutes"];
    EXPECT_EQ(minutes["decisions"].size(), 1u);
    EXPECT_EQ(minutes["actionItems"].size(), 3u);
    EXPECT_EQ(jsonColumn(seeded, "meeting")["attendees"].size(), 3u);
    EXPECT_EQ(jsonColumn(seeded, "meeting")["calendarLink"]["event"]["eventId"], "ev-planning-sync");
    EXPECT_EQ(column(seeded, "eventId"), "ev-planning-sync");
    // A set, so repeated segments by one speaker count once and just the two sources remain.
    std::set<std::string> speakers;
    for (const auto& segment : jsonColumn(seeded, "output"))
        speakers.insert(segment["speaker"].get<std::string>());
    EXPECT_EQ(speakers, (std::set<std::string>{"mic", "sys"}));
    // The meeting starts out with edits of its transcript. The rebuild test depends on this:
    // without them there would be nothing to ask consent for.
    EXPECT_NE(column(seeded, "editedOutput"), column(seeded, "rawOutput"));
    EXPECT_EQ(column(seeded, "file"), "<null>");
    const ShapeLog::Row note = memoryRow("mem-demo-2");
    EXPECT_EQ(column(note, "captureType"), "text-note");
    EXPECT_EQ(column(note, "userNotes"), "Three options for the announcement post.");
    EXPECT_EQ(column(note, "detailVersion"), programsVersion(note));
    const ShapeLog::Row recording = memoryRow("mem-seed-0000");
    EXPECT_EQ(jsonColumn(recording, "output").size(), 2u);
    // The summary is kept twice, inside the meeting's JSON and in a column of its own, and the two
    // must not drift apart.
    EXPECT_EQ(jsonColumn(recording, "meeting")["minutes"]["summary"], column(recording, "summary"));
    EXPECT_EQ(column(recording, "detailVersion"), programsVersion(recording));
    // The program counts a version over no detail at all as a detail still to come.
    ASSERT_EQ(send("POST", "/api/private/mobile/memories/text-notes", R"({"id":"note-new"})").status, 200);
    // A title is not among the detail columns, so the new note still has no detail and its version
    // must stay NULL.
    ASSERT_EQ(send("PUT", "/api/private/mobile/memories/note-new/title", R"({"title":"Groceries"})").status, 200);
    EXPECT_EQ(column(memoryRow("note-new"), "detailVersion"), "<null>");

    // Every change of the detail gives a new version, still the program's: escapes, non-ASCII text,
    // mixed-case keys and fractions all count.
    const std::vector<std::pair<std::string, std::string>> edits{
        {"/notes", R"({"notes":"Café / naïve\n\ttabs \"quoted\" \u0001"})"},
        {"/attendees", R"({"attendees":["Zoë <zoe@example.com>","You"]})"},
        {"/calendar-link", R"({"providerId":"google-demo","calendarId":"primary","eventId":"ev-review"})"},
    };
    // Carried from one edit to the next, so each version is compared with the one just before it.
    // The edits add up on the same row: the version after the attendees change also covers the new
    // notes.
    std::string version = column(seeded, "detailVersion");
    for (const auto& [suffix, body] : edits) {
        SCOPED_TRACE(suffix);
        ASSERT_EQ(send("PUT", meeting + suffix, body).status, 200);
        const ShapeLog::Row changed = memoryRow();
        EXPECT_NE(column(changed, "detailVersion"), version);
        EXPECT_EQ(column(changed, "detailVersion"), programsVersion(changed));
        version = column(changed, "detailVersion");
    }
}

// Starts a summary and writes down the job's state after each step, once for a job that succeeds
// and once for one that fails.
TEST_F(MemoryDetailRoutesTest, SummariesRunAsJobsOnTheStandInsClock)
{
    struct Case {
        const char* name;
        std::optional<std::string> failure;
        std::vector<std::pair<std::string, std::string>> states; // after the reply, then after each step
    };
    const std::vector<Case> cases{
        {"done", std::nullopt,
            {{"pending", "<null>"}, {"processing", R"({"phase":"summarizing","pct":30})"},
                {"processing", R"({"phase":"summarizing","pct":70})"}, {"done", "<null>"}}},
        {"failed", "The model is unavailable.",
            {{"pending", "<null>"}, {"processing", R"({"phase":"summarizing","pct":30})"},
                {"processing", R"({"phase":"summarizing","pct":70})"},
                {"failed", R"({"error":"The model is unavailable."})"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same meeting in turn, so for the failing one this is the meeting with
        // the summary that the first case wrote.
        const ordered_json before = jsonColumn(memoryRow(), "meeting");
        // Scripted before the request, so that it is in place when the job starts.
        if (c.failure)
            server.failNextJob("mem-demo-1", *c.failure);
        const auto reply = send("POST", meeting + std::string("/summarize"),
            R"({"captureType":"user-interview","captureInputs":{"company":"Acme"},"force":true})");
        ASSERT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, ordered_json::parse(R"({"ok":true})"));
        std::vector<std::pair<std::string, std::string>> seen{jobState(memoryRow())};
        // The step that ends the last job returns 0, so the loop leaves that state out and the
        // line after it records it. For the first case: "pending" before any step, 30 and 70
        // percent from the first two steps, "done" after the third.
        while (server.advanceJobs() > 0)
            seen.push_back(jobState(memoryRow()));
        seen.push_back(jobState(memoryRow()));
        EXPECT_EQ(seen, c.states);
        const ShapeLog::Row after = memoryRow();
        EXPECT_EQ(column(after, "detailVersion"), programsVersion(after));
        if (c.failure) {
            // A failed job must leave the old summary as it was; the error shows in the progress
            // column alone.
            EXPECT_EQ(jsonColumn(after, "meeting"), before);
            continue;
        }
        const ordered_json written = jsonColumn(after, "meeting");
        // The keys go with the capture type in the request, a user interview, so the new minutes
        // must have its fields beside the general ones.
        for (const char* key : {"summary", "mainPoints", "actionItems", "followUp", "sentiment", "context", "problems",
                 "currentWorkaround", "wouldValue", "surprises", "quotes"})
            EXPECT_TRUE(written["minutes"].contains(key)) << key;
        EXPECT_EQ(written["summaryPack"], ordered_json::parse(R"({"id":"user-interview","version":1,"inputs":{"company":"Acme"}})"));
        // The job rewrites the minutes inside the meeting's JSON, and the calendar link in the
        // same JSON has to survive that.
        EXPECT_EQ(written["calendarLink"], before["calendarLink"]);
        EXPECT_EQ(column(after, "summary"), written["minutes"]["summary"]);
        // The same result is read through the detail route, which arranges it differently: the
        // minutes' quotes appear under "templateFields" and their summary as "text".
        const auto detail = send("GET", meeting).body;
        EXPECT_EQ(detail["summary"]["templateFields"]["quotes"], written["minutes"]["quotes"]);
        EXPECT_EQ(detail["summary"]["text"], written["minutes"]["summary"]);
        EXPECT_EQ(column(after, "captureType"), "user-interview");
        EXPECT_EQ(column(after, "captureInputs"), R"({"company":"Acme"})");
    }
}

TEST_F(MemoryDetailRoutesTest, RebuildingAnEditedTranscriptNeedsConsent)
{
    const std::string path = meeting + std::string("/retranscribe");
    // The log's position grows with what is written, so an equal value afterwards shows that the
    // refusal wrote no row at all.
    const std::int64_t before = server.shapeLog().lastSeenLsn();
    const auto refused = send("POST", path, R"({"overwriteEdits":false})");
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["code"], "TRANSCRIPT_EDITED");
    EXPECT_EQ(server.shapeLog().lastSeenLsn(), before) << "a refused rebuild changes nothing";

    const auto started = send("POST", path, R"({"overwriteEdits":true})");
    ASSERT_EQ(started.status, 200);
    EXPECT_EQ(started.body, ordered_json::parse(R"({"ok":true,"reattributed":true,"summaryStarted":true})"));
    // The reply comes before the work: right after it the job is still pending, and the separate
    // "status" column already says "processing". Both read "done" when the jobs have finished.
    EXPECT_EQ(jobState(memoryRow()), (std::pair<std::string, std::string>{"pending", "<null>"}));
    EXPECT_EQ(column(memoryRow(), "status"), "processing");
    server.finishJobs();
    const ShapeLog::Row rebuilt = memoryRow();
    EXPECT_EQ(jobState(rebuilt), (std::pair<std::string, std::string>{"done", "<null>"}));
    EXPECT_EQ(column(rebuilt, "status"), "done");
    // The consent is carried out here: the edits are gone and the raw transcript takes their
    // place.
    EXPECT_EQ(column(rebuilt, "editedOutput"), "<null>");
    EXPECT_EQ(jsonColumn(rebuilt, "rawOutput")[2],
        "[00:00:12.000 --> 00:00:19.250] Great. Please include the Q1 numbers and the new hiring plan.");
    EXPECT_EQ(column(rebuilt, "detailVersion"), programsVersion(rebuilt));
    // The very request that got 409 above now passes, because what blocked it was the edited text
    // and that is NULL.
    EXPECT_EQ(send("POST", path, R"({"overwriteEdits":false})").status, 200) << "no edits are left to lose";
}

// A request that cannot be met still gets a normal reply, with "improved" false and a reason, so
// the checks compare whole bodies and not statuses.
TEST_F(MemoryDetailRoutesTest, NoteImprovementAnswersWhyNot)
{
    const std::string path = meeting + std::string("/improve-notes");
    const auto improve = [&](const std::string& text) { return send("POST", path, ordered_json{{"text", text}}.dump()).body; };
    // Blank text counts as empty. The long text differs from the saved notes too, yet its reason
    // is "too_long", so the length is looked at before the comparison. The last text is short
    // enough and fails just because it is not what was saved.
    const std::vector<std::pair<std::string, const char*>> refusals{
        {"", "empty"}, {" \n\t", "empty"}, {std::string(20001, 'a'), "too_long"}, {"Not what was saved", "changed"}};
    for (const auto& [text, reason] : refusals) {
        SCOPED_TRACE(reason);
        EXPECT_EQ(improve(text), (ordered_json{{"improved", false}, {"reason", reason}}));
    }
    // Passes because it is exactly the text of the meeting's saved notes.
    const ordered_json improved = improve("Bring the Q1 numbers.");
    ASSERT_EQ(improved["improved"], true);
    // The improved text has to be saved before it is sent again; otherwise the answer would be
    // "changed", since it would not match the notes on the row.
    ASSERT_EQ(send("PUT", meeting + std::string("/notes"), ordered_json{{"notes", improved["text"]}}.dump()).status, 200);
    EXPECT_EQ(improve(improved["text"]), (ordered_json{{"improved", false}, {"reason", "unchanged"}}));
}

TEST_F(MemoryDetailRoutesTest, PotentialActionsAreListedAndTakenOnce)
{
    const std::string actions = meeting + std::string("/potential-actions");
    const auto listed = send("GET", actions);
    ASSERT_EQ(listed.status, 200);
    EXPECT_EQ(listed.body["items"][0], ordered_json::parse(
        R"({"index":0,"text":"Draft the budget slides","taskId":"task-demo-1","draftAssetId":"asset-demo-email"})"));
    // Has no "taskId", so it has not been taken yet. The first item already has one, which makes
    // the two cases for taking below.
    EXPECT_EQ(listed.body["items"][1], ordered_json::parse(R"({"index":1,"text":"Send Dana the agenda"})"));
    EXPECT_EQ(listed.body["threads"].size(), 3u);
    EXPECT_EQ(listed.body["threadsBuilt"], true);

    // Taking the action creates a task that bears the action's text and names the memory it came
    // from.
    const auto taken = send("POST", actions + "/1/take");
    ASSERT_EQ(taken.status, 200);
    const std::string taskId = taken.body["taskId"];
    EXPECT_EQ(column(row("Task", taskId), "name"), "Send Dana the agenda");
    EXPECT_EQ(column(row("Task", taskId), "transcriptId"), "mem-demo-1");
    EXPECT_EQ(send("GET", "/api/private/mobile/tasks/" + taskId + "/plan").status, 404) << "its plan is to be written";
    // A second take gives the same task back, so a repeated request does not make a duplicate. The
    // list then shows the id as well.
    EXPECT_EQ(send("POST", actions + "/1/take").body["taskId"], taskId);
    EXPECT_EQ(send("GET", actions).body["items"][1]["taskId"], taskId);

    // Index 0 was taken already and still answers 200. Index 9 is past the list and gives 409, as
    // does a recommended action that is gone, while -1 is no index at all and gives 404. Another
    // user's token gets 404 for an action that exists, as if the memory were not there.
    const std::vector<std::tuple<std::string, const char*, int>> others{
        {actions + "/0/take", "owner-token", 200}, {actions + "/9/take", "owner-token", 409},
        {actions + "/-1/take", "owner-token", 404}, {actions + "/1/take", "other-token", 404},
        {"/api/private/mobile/threads/thr-demo-1/recommended-actions/ra-demo-2/open", "owner-token", 200},
        {"/api/private/mobile/threads/thr-demo-2/recommended-actions/ra-demo-gone/open", "owner-token", 409},
    };
    for (const auto& [path, token, status] : others)
        EXPECT_EQ(send("POST", path, "{}", token).status, status) << path << ' ' << token;
    EXPECT_EQ(send("GET", actions, "", "other-token").status, 404);
    // A note without actions answers with empty lists, not with an error, and says that its
    // threads have not been built.
    const auto note = send("GET", "/api/private/mobile/memories/mem-demo-2/potential-actions").body;
    EXPECT_EQ(note, ordered_json::parse(R"({"items":[],"threads":[],"threadsBuilt":false})"));
}

} // namespace
