/*
 * Checks a DevServer's demo account from two sides: the rows its ShapeLog lists and the replies
 * its HTTP routes give for the same ids. The DemoSeedTest fixture seeds one user before each test;
 * the tests open what the rows name, edit it over HTTP and read the change back from the log. A
 * log read from -1 gives the present rows, and one from an earlier position gives the changes
 * since then. Two tests stand apart from the fixture: one starts a server on a folder with an
 * older memories table, the other runs the server program twice and compares its large seeds.
 */
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Database.h>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <map>
#include <set>

using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {

constexpr const char* user = "demo-user";
constexpr const char* listPath = "/api/private/mobile/memories";

// An id as one path segment: a "/" in it is encoded, as the program's path encoder does.
std::string segment(std::string id)
{
    // Each search goes on from the place just replaced, where "%2F" holds no "/", so the loop
    // advances and ends: "task-demo/launch" becomes "task-demo%2Flaunch".
    for (std::size_t at = id.find('/'); at != std::string::npos; at = id.find('/', at))
        id.replace(at, 1, "%2F");
    return id;
}

// The demo account's one seed: the memories, tasks and documents the shapes list are those their
// routes and the adapter serve, and their edits come back through the shape log.
class DemoSeedTest : public ::testing::Test {
protected:
    DemoSeedTest()
    {
        server.start();
        server.acceptToken("owner-token", user);
        // This user has a valid token but nothing seeded, which tells "not yours" apart from "not
        // signed in".
        server.acceptToken("other-token", "demo-user-2");
        server.seedDemoShapes(user);
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(std::chrono::seconds(20));
    }

    static httplib::Headers as(const char* token) { return {{"Authorization", std::string("Bearer ") + token}}; }

    std::pair<int, ordered_json> get(const std::string& target, const char* token = "owner-token")
    {
        const auto result = client->Get(target, as(token));
        // No reply gives status 0 and a null body, and a reply that isn't JSON gives a discarded
        // value. Check the status before reading fields.
        return {result ? result->status : 0, result ? ordered_json::parse(result->body, nullptr, false) : ordered_json()};
    }

    // Without arguments this gives the account's present memories. An id narrows it to one memory,
    // and a log position limits it to changes after that position.
    std::vector<ShapeLog::Operation> transcriptRows(std::optional<std::string> id = std::nullopt, std::int64_t after = -1)
    {
        std::optional<std::pair<std::string, std::string>> where;
        if (id)
            where = std::pair{std::string("id"), *id};
        return server.shapeLog().read(ShapeLog::Query{user, "Transcript", where, {}}, after, 1000).operations;
    }

    std::map<std::string, ShapeLog::Row> transcriptsById()
    {
        std::map<std::string, ShapeLog::Row> rows;
        for (const auto& operation : transcriptRows())
            rows[operation.id] = operation.value;
        return rows;
    }

    // Declared before the server so that it is destroyed after it: the server still uses the
    // folder until then.
    QTemporaryDir dataDir;
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(DemoSeedTest, EveryListedMemoryOpensAsItsRowDescribesIt)
{
    const auto rows = transcriptsById();
    ASSERT_GE(rows.size(), 200u);
    for (const auto& [id, row] : rows) {
        SCOPED_TRACE(id);
        const auto [status, detail] = get(std::string(listPath) + "/" + id);
        ASSERT_EQ(status, 200);
        EXPECT_EQ(detail["title"], *row.at("name"));
        // The rows carry booleans as the texts "true" and "false", the replies as JSON booleans,
        // so the row's text is turned into a boolean first.
        EXPECT_EQ(detail["isFavorite"], row.at("isFavorite") == "true");
        EXPECT_EQ(detail["captureType"], *row.at("captureType"));
        // A memory outside the trash has a NULL column in its row, and the adapter has to answer
        // with JSON null for it.
        EXPECT_EQ(get("/api/private/adapter/transcript/" + id).second["deletedAt"],
            row.at("deletedAt") ? ordered_json(*row.at("deletedAt")) : ordered_json());
        // A row that says it has a recording plays one; a note answers that it has none.
        const auto [audioStatus, audio] = get(std::string(listPath) + "/" + segment(id) + "/audio");
        if (row.at("fileExists") == "true") {
            ASSERT_EQ(audioStatus, 200) << audio.dump();
            const std::string url = audio["url"];
            // The reply's URL is absolute, while the client is already bound to host and port, so
            // the base is cut off and only the path is requested.
            EXPECT_EQ(client->Get(url.substr(server.baseURL().size()))->status, 200);
        } else {
            EXPECT_EQ(audioStatus, 404);
            EXPECT_EQ(audio["message"], "This memory has no audio") << audio.dump();
        }
    }
    for (const char* id : {"mem-demo-1", "mem-demo-2", "mem-seed-0000", "mem-today", "mem-linked"})
        EXPECT_TRUE(rows.contains(id)) << id;
}

TEST_F(DemoSeedTest, EveryListedTaskAndDocumentOpensAndTakesTheAdaptersEdits)
{
    // Ties a table to the routes that serve its rows and to the column with the title. The path
    // builders capture nothing, which lets a lambda be stored as a plain function pointer.
    struct Kind {
        const char* table;
        const char* adapterKind;
        std::string (*detailPath)(const std::string& id);
        const char* titleColumn;
        const char* detailTitle;
    };
    const Kind kinds[] = {
        {"Task", "task", [](const std::string& id) { return "/api/private/mobile/tasks/" + segment(id) + "/plan"; }, "name", ""},
        {"Asset", "asset", [](const std::string& id) { return "/api/private/mobile/assets/" + segment(id); }, "title", "title"},
    };
    // A task opens its plan when it has a plan row, and has none (404) otherwise.
    std::set<std::string> planned;
    // Collects the task ids of the plan rows; the loop below uses them to decide which tasks must
    // open and which must answer 404.
    for (const auto& row : server.shapeLog().read(ShapeLog::Query{user, "Asset", std::nullopt, {}}, -1, 1000).operations)
        if (row.value.at("assetType") == "taskplan")
            planned.insert(*row.value.at("taskId"));
    EXPECT_EQ(planned, (std::set<std::string>{"task-demo-1", "task-demo-2", "task-demo/launch"}));
    for (const Kind& kind : kinds) {
        const auto rows = server.shapeLog().read(ShapeLog::Query{user, kind.table, std::nullopt, {}}, -1, 1000).operations;
        ASSERT_GE(rows.size(), 150u);
        for (const auto& row : rows) {
            SCOPED_TRACE(row.id);
            // A plan row opens through its task, above.
            if (row.value.count("assetType") && row.value.at("assetType") == "taskplan")
                continue;
            const auto [status, detail] = get(kind.detailPath(row.id));
            const bool isTask = std::string(kind.table) == "Task";
            // Groups as (isTask && not planned) ? 404 : 200, so a task without a plan must answer
            // 404 and everything else 200.
            ASSERT_EQ(status, isTask && !planned.contains(row.id) ? 404 : 200);
            if (isTask && status == 200) {
                for (const char* field : {"title", "context", "importance"})
                    EXPECT_TRUE(detail["header"][field].is_string()) << field;
            }
            // Looks at the first character, which is false for an empty name, so the comparison
            // runs only for a kind that names a title field in its reply.
            if (*kind.detailTitle) {
                EXPECT_EQ(detail[kind.detailTitle], *row.value.at(kind.titleColumn));
            }
            // Asked for each row, also for tasks whose plan route answered 404: having no plan
            // doesn't hide a task from the adapter.
            const auto item = get(std::string("/api/private/adapter/") + kind.adapterKind + "/" + segment(row.id)).second;
            EXPECT_EQ(item["title"], *row.value.at(kind.titleColumn));
            EXPECT_EQ(item["isFavorite"], row.value.at("isFavorite") == "true");
        }
    }
}

TEST_F(DemoSeedTest, SeedShowsTheListsCases)
{
    const auto rows = transcriptsById();
    // The column must be present and NULL: at() would throw if the seed left it out altogether.
    EXPECT_EQ(rows.at("mem-undated").at("date"), std::nullopt);
    EXPECT_TRUE(rows.at("mem-trashed").at("deletedAt").has_value());
    EXPECT_EQ(rows.at("mem-today").at("captureType"), "text-note");

    // A NULL column is read as the JSON text "null", so the parser still gets valid input.
    const auto meeting = ordered_json::parse(rows.at("mem-linked").at("meeting").value_or("null"));
    const auto& link = meeting["calendarLink"];
    EXPECT_EQ(link["event"]["eventId"], "ev-one-on-one");
    EXPECT_EQ(link["event"]["snapshot"]["invitees"].size(), 2u);
    EXPECT_EQ(link["event"]["snapshot"]["invitees"][1]["self"], true);
    ASSERT_EQ(link["suggestions"].size(), 3u);
    for (const auto& suggestion : link["suggestions"]) {
        for (const char* key : {"providerId", "calendarId", "eventId", "start"})
            EXPECT_TRUE(suggestion[key].is_string()) << key;
    }
    EXPECT_EQ(rows.at("mem-linked").at("eventId"), "ev-one-on-one");

    // The detail reply carries the same link.
    const auto detail = get(std::string(listPath) + "/mem-linked").second;
    EXPECT_EQ(detail["calendarEvent"]["eventId"], "ev-one-on-one");
    EXPECT_EQ(detail["calendarEvent"]["source"], "auto");
    EXPECT_EQ(detail["calendarEvent"]["title"], link["event"]["snapshot"]["title"]);
    // The same flag has two names: "self" in the row's snapshot and "isSelf" in the detail reply.
    EXPECT_EQ(detail["calendarEvent"]["invitees"][1]["isSelf"], true);
    EXPECT_EQ(detail["calendarSuggestions"], link["suggestions"]);
    // A memory without a link leaves the key out and doesn't send null.
    EXPECT_FALSE(get(std::string(listPath) + "/mem-today").second.contains("calendarEvent"));
}

// The plan and work cases: a plan nobody has worked on, under a task id holding "/"; a task
// waiting for the user to confirm its invitation; a work item of a plan's step; a year-old
// document of no task.
TEST_F(DemoSeedTest, SeedShowsThePlanAndWorkCases)
{
    const auto [status, plan] = get("/api/private/mobile/tasks/task-demo%2Flaunch/plan");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(plan["actions"].size(), 2u);
    EXPECT_EQ(plan["actions"][0]["type"], "design");
    EXPECT_EQ(plan["actions"][1]["type"], "email");
    EXPECT_TRUE(plan["stepEdits"].empty());

    // A missing row comes back empty, and the at() calls on it then throw, which fails the test.
    const auto row = [this](const char* table, const std::string& id) {
        const auto rows = server.shapeLog().read(ShapeLog::Query{user, table, std::pair{std::string("id"), id}, {}}, -1, 1);
        return rows.operations.empty() ? ShapeLog::Row{} : rows.operations.front().value;
    };
    const auto invite = ordered_json::parse(row("Task", "task-demo-invite").at("data").value_or("null"));
    const auto& operation = invite["operationalizations"]["act-invite-team"];
    EXPECT_EQ(operation["effect"], "external_write");
    EXPECT_EQ(operation["availability"], "ready");
    // The invitation is ready and would write outside the account, and the absent confirmation
    // shows that the user hasn't agreed to it yet.
    EXPECT_FALSE(operation.contains("confirmation"));

    const ShapeLog::Row workItem = row("Asset", "asset-demo-work-item");
    EXPECT_EQ(workItem.at("assetType"), "work-item");
    EXPECT_EQ(workItem.at("taskId"), "task-demo-1");
    const ShapeLog::Row loose = row("Asset", "asset-demo-loose");
    // The column is there but NULL, which is how a document that belongs to no task looks.
    EXPECT_EQ(loose.at("taskId"), std::nullopt);
    EXPECT_TRUE(loose.at("updatedAt").value_or("").starts_with("2023-"));
}

// Every state the Work list sorts by has a seeded row: an engaged plan with its progress report, a
// shipped work item of a Thread (which Mark Done puts away), a running notebook, an e-mail being
// written, sent drafts and an archived document.
TEST_F(DemoSeedTest, EveryWorkStateHasARow)
{
    std::map<std::string, ShapeLog::Row> assets;
    for (const auto& op : server.shapeLog().read(ShapeLog::Query{user, "Asset", std::nullopt, {}}, -1, 1000).operations)
        assets[op.id] = op.value;
    // Works only for ids the seed really has, because at() throws for others. A NULL summary
    // parses to JSON null.
    const auto summary = [&](const std::string& id) {
        return ordered_json::parse(assets.at(id).at("workSummary").value_or("null"));
    };
    const ordered_json plan = summary("plan-task-demo-2");
    EXPECT_TRUE(plan["engagedAt"].is_string());
    EXPECT_EQ(plan["done"], 2);
    EXPECT_EQ(plan["total"], 5);
    const ShapeLog::Row& item = assets.at("work-demo-shipped");
    EXPECT_EQ(item.at("assetType"), "work-item");
    EXPECT_EQ(item.at("threadId"), "thr-seed-0003");
    EXPECT_EQ(summary("work-demo-shipped")["state"], "shipped");
    EXPECT_EQ(summary("asset-demo-notebook")["notebookRun"]["status"], "running");
    // A multiset keeps repeats, so count() gives the number of drafts in a state. Rows without a
    // draft state are skipped.
    std::multiset<std::string> drafts;
    for (const auto& [id, row] : assets) {
        if (row.at("draftState"))
            drafts.insert(*row.at("draftState"));
    }
    EXPECT_GE(drafts.count("sent"), 1u);
    // Counted before the Mark Done request below, which archives another row; after it this number
    // would no longer be one.
    EXPECT_EQ(drafts.count("archived"), 1u);
    bool writing = false;
    for (const auto& [id, row] : assets)
        writing = writing || (row.at("assetType") == "email" && row.at("processingStatus") == "processing");
    EXPECT_TRUE(writing) << "an e-mail being written";
    // The drafts the seed gives a run are of kinds the Work list shows.
    const ShapeLog::Row& stopped = assets.at("asset-seed-0011");
    EXPECT_EQ(stopped.at("title"), "Hiring a designer brief");
    EXPECT_EQ(stopped.at("assetType"), "brief");
    EXPECT_EQ(stopped.at("progress"), R"({"phase":"stopped"})");
    EXPECT_EQ(assets.at("asset-seed-0010").at("assetType"), "summary");

    const auto done = client->Post("/api/private/mobile/assets/work-demo-shipped/mark-done", as("owner-token"), "{}",
                                   "application/json");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->status, 200);
    // Read again from the log, since the assets map still holds the rows as they were before the
    // request.
    const auto after = server.shapeLog().read(
        ShapeLog::Query{user, "Asset", std::pair{std::string("id"), std::string("work-demo-shipped")}, {}}, -1, 1000);
    ASSERT_FALSE(after.operations.empty());
    EXPECT_EQ(after.operations.back().value.at("draftState"), "archived");
}

// What search's catalogue tells apart has a seeded row: every kind, older than its 30-day window,
// in two workspaces, documents of a Thread, a task's action and a chat, one of an unknown kind and
// memories whose deleted flag is a letter.
TEST_F(DemoSeedTest, EveryCaseOfTheSearchCatalogueHasARow)
{
    using Rows = std::vector<ShapeLog::Row>;
    const auto rows = [this](const char* table) {
        // Rows in the trash are left out, so a case that only a deleted row would meet counts as
        // missing.
        Rows live;
        for (auto& op : server.shapeLog().read(ShapeLog::Query{user, table, std::nullopt, {}}, -1, 1000).operations) {
            if (!op.value.at("deletedAt"))
                live.push_back(std::move(op.value));
        }
        return live;
    };
    // Tests that the column exists before reading it, because at() throws on a missing one, and
    // then that it isn't NULL.
    const auto has = [](const ShapeLog::Row& row, const char* column) { return row.count(column) && row.at(column); };
    const auto ids = [&](const char* table) {
        std::set<std::string> found;
        for (const auto& row : rows(table))
            found.insert(*row.at("id"));
        return found;
    };
    struct Case {
        const char* name;
        const char* table;
        std::function<bool(const ShapeLog::Row&)> matches;
    };
    // Read once and shared by the cases below, which look up a document's task or chat here: the
    // id must belong to a live row and not just be filled in.
    const std::set<std::string> workspaces = ids("Workspace");
    const std::set<std::string> chats = ids("Conversation");
    const std::set<std::string> tasks = ids("Task");
    const Case cases[] = {
        {"a Thread of the first workspace", "Thread", [](const auto& row) { return row.at("workspaceId") == "ws-seed-1"; }},
        {"a Thread of the second workspace", "Thread", [](const auto& row) { return row.at("workspaceId") == "ws-seed-2"; }},
        {"a document of a Thread", "Asset", [&](const auto& row) { return has(row, "threadId"); }},
        {"a document of a task's action", "Asset",
            [&](const auto& row) { return has(row, "actionId") && tasks.contains(*row.at("taskId")); }},
        {"a document of a chat", "Asset",
            [&](const auto& row) { return has(row, "conversationId") && chats.contains(*row.at("conversationId")); }},
        {"a document of a kind no table knows", "Asset", [](const auto& row) { return row.at("assetType") == "storyboard"; }},
        {"a memory deleted as 't'", "Transcript", [](const auto& row) { return row.at("isDeleted") == "t"; }},
        {"a memory kept as 'f'", "Transcript", [](const auto& row) { return row.at("isDeleted") == "f"; }},
    };
    // One matching row is enough for a case, and its name tells which one the seed no longer
    // covers.
    for (const Case& c : cases)
        EXPECT_TRUE(std::ranges::any_of(rows(c.table), c.matches)) << c.name;
    EXPECT_EQ(workspaces, (std::set<std::string>{"ws-seed-1", "ws-seed-2"}));

    // Dates are internet date-times, so they compare as text.
    const std::string monthBack = [] {
        // 31 days are 31 * 24 * 3600 = 2,678,400 seconds, one day more than the window, so a row
        // older than this is clearly outside it.
        const std::time_t time = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()) - 31 * 24 * 3600;
        std::tm utc{};
        gmtime_r(&time, &utc);
        char text[32];
        // Written without fraction or "Z". Such a text is a prefix of a row's date in the same
        // second and sorts before it, so the two forms can still be compared.
        std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
        return std::string(text);
    }();
    for (const char* table : {"Thread", "Transcript", "Conversation", "Task", "Asset"}) {
        const Rows live = rows(table);
        // "~" sorts after the digits, so a row without a date isn't taken for an old one.
        EXPECT_TRUE(std::ranges::any_of(live, [&](const auto& row) { return row.at("updatedAt").value_or("~") < monthBack; }))
            << table << " reaches back past 30 days";
        EXPECT_TRUE(std::ranges::any_of(live, [&](const auto& row) { return row.at("updatedAt").value_or("") > monthBack; }))
            << table << " has rows of the last 30 days";
    }
}

TEST_F(DemoSeedTest, ListPagesTheMemoriesOutOfTheTrashNewestFirst)
{
    const auto [status, page] = get(std::string(listPath) + "?limit=30");
    ASSERT_EQ(status, 200);
    ASSERT_EQ(page["items"].size(), 30u);
    const auto visible = std::ranges::count_if(transcriptRows(), [](const auto& row) { return !row.value.at("deletedAt"); });
    EXPECT_EQ(page["totalCount"], visible);
    // The cursor is the position of the next item as text: the first page holds items 0 to 29, so
    // the next one starts at 30.
    EXPECT_EQ(page["nextCursor"], "30");
    for (std::size_t i = 1; i < page["items"].size(); ++i)
        EXPECT_GE(page["items"][i - 1]["updatedAt"], page["items"][i]["updatedAt"]) << i;
    const auto& first = page["items"][0];
    for (const char* key : {"id", "type", "title", "snippet", "updatedAt"})
        EXPECT_TRUE(first[key].is_string()) << key;

    std::set<std::string> listed;
    // Follows the cursors until a reply has none, when value() gives the empty default and the
    // loop ends.
    for (std::string cursor = "0"; !cursor.empty();) {
        const auto next = get(std::string(listPath) + "?limit=100&cursor=" + cursor).second;
        for (const auto& item : next["items"])
            listed.insert(item["id"]);
        cursor = next.value("nextCursor", "");
    }
    // A memory skipped between two pages would leave the set smaller than the number of rows
    // outside the trash.
    EXPECT_EQ(static_cast<std::int64_t>(listed.size()), visible);
    EXPECT_FALSE(listed.contains("mem-trashed"));
    EXPECT_TRUE(listed.contains("mem-undated"));

    struct Refusal {
        const char* query;
        const char* token;
        int status;
    };
    const Refusal refusals[] = {
        {"?limit=0", "owner-token", 400},
        {"?limit=ten", "owner-token", 400},
        {"?cursor=-1", "owner-token", 400},
        {"?cursor=x", "owner-token", 400},
        {"", "bad-token", 401},
    };
    for (const Refusal& refusal : refusals) {
        SCOPED_TRACE(refusal.query);
        EXPECT_EQ(get(std::string(listPath) + refusal.query, refusal.token).first, refusal.status);
    }
    // The token is valid, so the reply is an empty list and not a refusal.
    EXPECT_EQ(get(listPath, "other-token").second["totalCount"], 0) << "another user has none of them";
}

TEST_F(DemoSeedTest, EditsOfASeededMemoryComeBackThroughTheShapeLog)
{
    const std::string id = "mem-seed-0007";
    const std::string memory = std::string(listPath) + "/" + id;
    const std::string adapter = "/api/private/adapter/transcript/" + id;
    // One request and the columns the row must show after it; other columns aren't compared.
    struct Edit {
        const char* method;
        std::string path;
        std::string body;
        ShapeLog::Row changed;
    };
    // All edits go to one memory in this order, and the checks at the end rely on it: the
    // workspace is set and then cleared, and the move to the trash comes last. A new title lands
    // in editedName, not in name.
    const std::vector<Edit> edits = {
        {"PUT", memory + "/favorite", R"({"isFavorite":true})", {{"isFavorite", "true"}}},
        {"PUT", memory + "/title", R"({"title":"Renamed"})", {{"editedName", "Renamed"}}},
        {"PATCH", adapter, R"({"fields":{"workspaceId":"ws-seed-1"}})", {{"workspaceId", "ws-seed-1"}}},
        {"PATCH", adapter, R"({"fields":{"workspaceId":null}})", {{"workspaceId", std::nullopt}}},
        {"PATCH", adapter, R"({"fields":{"deletedAt":"2025-06-15T18:30:45Z"}})", {{"deletedAt", "2025-06-15T18:30:45Z"}}},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.path + " " + edit.body);
        // Taken just before the request, so the read after it holds only this edit's changes, and
        // there must be exactly one.
        const std::int64_t before = server.shapeLog().lastSeenLsn();
        const auto result = std::string(edit.method) == "PUT"
            ? client->Put(edit.path, as("owner-token"), edit.body, "application/json")
            : client->Patch(edit.path, as("owner-token"), edit.body, "application/json");
        ASSERT_EQ(result->status, 200) << result->body;
        const auto changes = transcriptRows(id, before);
        ASSERT_EQ(changes.size(), 1u);
        for (const auto& [column, value] : edit.changed)
            EXPECT_EQ(changes[0].value.at(column), value) << column;
    }
    // The adapter and the memory routes keep one memory.
    const auto item = get(adapter).second;
    EXPECT_EQ(item["isFavorite"], true);
    EXPECT_EQ(item["workspaceId"], nullptr);
    // The memory is in the trash by now, yet its detail route still serves it; only the list
    // leaves it out.
    EXPECT_EQ(get(memory).second["isFavorite"], true);
    const auto page = get(std::string(listPath) + "?limit=100&cursor=0").second;
    EXPECT_TRUE(std::ranges::none_of(page["items"], [&](const auto& listed) { return listed["id"] == id; }))
        << "a trashed memory leaves the list";
}

TEST_F(DemoSeedTest, CalendarLinkChangesReachTheMeetingJSONOfTheRow)
{
    const std::string link = std::string(listPath) + "/mem-linked/calendar-link";
    // Reads and parses the row again on each call, so each step below sees the effect of the
    // request before it. The link is returned by value because the parsed document is gone when
    // the call ends.
    const auto meeting = [&] {
        return ordered_json::parse(transcriptsById().at("mem-linked").at("meeting").value_or("null"))["calendarLink"];
    };
    const auto suggestionIds = [&] {
        std::vector<std::string> ids;
        // Kept in a local variable so that the loop walks over JSON that outlives it, not over
        // part of a temporary.
        const ordered_json link = meeting();
        for (const auto& suggestion : link["suggestions"])
            ids.push_back(suggestion["eventId"]);
        return ids;
    };
    ASSERT_EQ(suggestionIds(), (std::vector<std::string>{"ev-standup", "ev-review", "ev-offsite"}));

    // With "reject" the request drops one suggestion, and without it, as in the next request, it
    // removes the link. The steps build on each other, so their order matters.
    ASSERT_EQ(client->Delete(link + "?reject=ev-review", as("owner-token"))->status, 200);
    EXPECT_EQ(suggestionIds(), (std::vector<std::string>{"ev-standup", "ev-offsite"}));
    EXPECT_EQ(meeting()["event"]["eventId"], "ev-one-on-one") << "rejecting another event keeps the link";

    ASSERT_EQ(client->Delete(link, as("owner-token"))->status, 200);
    EXPECT_FALSE(meeting().contains("event"));
    // The event id is kept twice, in the meeting JSON and in a column of its own, and both have to
    // change together.
    EXPECT_EQ(transcriptsById().at("mem-linked").at("eventId"), std::nullopt);

    const ordered_json target{{"providerId", "google-demo"}, {"calendarId", "primary"}, {"eventId", "ev-standup"},
        {"snapshot", {{"title", "Daily Standup"}, {"scheduledStart", "2025-03-03T11:50:00Z"},
                         {"scheduledEnd", "2025-03-03T12:20:00Z"}}}};
    ASSERT_EQ(client->Put(link, as("owner-token"), target.dump(), "application/json")->status, 200);
    const auto linked = meeting()["event"];
    EXPECT_EQ(linked["eventId"], "ev-standup");
    // The seeded link has the source "auto"; one set through this route is marked as the user's
    // choice.
    EXPECT_EQ(linked["source"], "user");
    EXPECT_EQ(linked["snapshot"]["title"], "Daily Standup");
    EXPECT_EQ(linked["snapshot"]["invitees"].size(), 3u) << "the event's invitees come with the link";
    EXPECT_EQ(transcriptsById().at("mem-linked").at("eventId"), "ev-standup");

    // Rejecting the event that is linked does two things: it removes the link and takes the event
    // off the suggestions, which leaves "ev-offsite" alone.
    ASSERT_EQ(client->Delete(link + "?reject=ev-standup", as("owner-token"))->status, 200);
    EXPECT_FALSE(meeting().contains("event"));
    EXPECT_EQ(suggestionIds(), (std::vector<std::string>{"ev-offsite"}));
}

} // namespace

namespace {

// A data folder written before memories had workspaces, trash, meetings and undated rows.
TEST(DemoSeedUpgradeTest, AnOlderDataFolderGainsTheNewMemoryColumns)
{
    QTemporaryDir dataDir;
    {
        // Opened in an inner scope so that this connection is closed before the server opens the
        // same file.
        SQLite::Database db(dataDir.filePath(keldra::devserver::Store::fileName).toStdString(),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("CREATE TABLE memories (id TEXT PRIMARY KEY, user_id TEXT NOT NULL, type TEXT NOT NULL, "
                "title TEXT NOT NULL, status TEXT NOT NULL, notes TEXT, attendees TEXT NOT NULL DEFAULT '[]', "
                "is_favorite INTEGER NOT NULL DEFAULT 0, capture_type TEXT, capture_inputs TEXT NOT NULL DEFAULT '{}', "
                "duration_seconds INTEGER, summary TEXT NOT NULL DEFAULT '{}', transcript TEXT, "
                "tags TEXT NOT NULL DEFAULT '[]', created_at TEXT NOT NULL, updated_at TEXT NOT NULL)");
        // The row belongs to the user of the token below; otherwise the routes wouldn't find it.
        db.exec("INSERT INTO memories (id, user_id, type, title, status, created_at, updated_at) VALUES "
                "('mem-old', 'demo-user', 'meeting', 'Old memory', 'done', '2024-01-01T00:00:00.000Z', "
                "'2024-01-01T00:00:00.000Z')");
    }
    DevServer server{DevServer::Options{dataDir.path().toStdString()}};
    server.start();
    server.acceptToken("owner-token", user);
    httplib::Client client("127.0.0.1", server.port());
    const httplib::Headers owner{{"Authorization", "Bearer owner-token"}};
    // The old table has no column for a workspace, so this edit can succeed only if the server
    // added one when it opened the folder.
    const auto moved = client.Patch("/api/private/adapter/transcript/mem-old", owner,
        R"({"fields":{"workspaceId":"ws-1"}})", "application/json");
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->status, 200);
    const auto page = ordered_json::parse(client.Get(listPath, owner)->body);
    // The old row is still there and is the only one, so the upgrade neither dropped it nor seeded
    // others.
    ASSERT_EQ(page["items"].size(), 1u);
    EXPECT_EQ(page["items"][0]["workspaceId"], "ws-1");
}

} // namespace

namespace {

// Runs the stand-in program with --seed-large until it listens, then stops it; false when it never
// listened or did not end cleanly.
bool runSeededLarge(const QString& dataDir, int count)
{
    QProcess program;
    // Port 0 lets the system pick a free port, so a run can't collide with a server that is
    // already listening.
    program.start(QStringLiteral(KELDRA_DEVSERVER_PATH),
                  {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"), dataDir,
                   QStringLiteral("--seed"), QStringLiteral("none"), QStringLiteral("--seed-large"), QString::number(count)});
    QByteArray output;
    // Output can arrive in pieces, so it is collected until the first line is complete. The wait
    // fails after 60 seconds without output or when the program ends, and the loop stops then too.
    while (!output.contains('\n') && program.waitForReadyRead(60000))
        output += program.readAllStandardOutput();
    program.terminate();
    // The exit code means something only after the program has finished, so waitForFinished comes
    // before it in the chain.
    return output.startsWith("listening on ") && program.waitForFinished(30000) && program.exitCode() == 0;
}

// The benchmark's seed: the same rows of every kind for the same count, plans for every tenth task.
TEST(LargeSeedTest, TheProgramSeedsCountRowsOfEveryKindTheSameEachTime)
{
    QTemporaryDir first;
    QTemporaryDir second;
    ASSERT_TRUE(runSeededLarge(first.path(), 250));
    ASSERT_TRUE(runSeededLarge(second.path(), 250));
    // Neither server is started; they only open the folders after both programs have ended, so the
    // rows compared here are the ones that were saved to disk.
    DevServer one{DevServer::Options{first.path().toStdString()}};
    DevServer other{DevServer::Options{second.path().toStdString()}};
    const auto live = [](DevServer& server, const char* table) {
        std::vector<ShapeLog::Row> rows;
        for (auto& op : server.shapeLog().read(ShapeLog::Query{user, table, std::nullopt, {}}, -1, 100000).operations)
            rows.push_back(std::move(op.value));
        return rows;
    };
    for (const char* table : {"Thread", "Transcript", "Conversation", "Task"}) {
        SCOPED_TRACE(table);
        EXPECT_EQ(live(one, table).size(), 250u);
        // Whole rows are compared, dates and ids included, so the seed can't draw on the current
        // time or on chance.
        EXPECT_EQ(live(one, table), live(other, table));
    }
    const auto assets = live(one, "Asset");
    // 250 documents plus a plan for each tenth of the 250 tasks: 250 + 25 = 275.
    EXPECT_EQ(assets.size(), 275u);
    EXPECT_EQ(std::ranges::count_if(assets, [](const auto& row) { return row.at("assetType") == "taskplan"; }), 25);
    EXPECT_EQ(assets, live(other, "Asset"));
    EXPECT_EQ(live(one, "Workspace").size(), 4u);
}

} // namespace
