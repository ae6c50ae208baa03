/*
 * Drives a DevServer's chat routes over HTTP and checks the rows that the answers write to its
 * ShapeLog. A question posted through ask() starts an answer, which moves on when the test calls
 * advanceChatFrame, advanceChat or finishChat, so the states in between can be read. follow()
 * steps an answer to its end and collects those states, while row(), messages() and state() read
 * the log as the owner sees it. Scripts and forced failures are set before the question they apply
 * to. The fixture gives each test its own server and data folder, and the server's clock stands
 * still.
 */
#include "devserver/DevServer.h"
#include "devserver/ShapeLog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <regex>
#include <set>

using keldra::devserver::ChatAnswerScript;
using keldra::devserver::DevServer;
using keldra::devserver::ShapeLog;
using nlohmann::ordered_json;

namespace {
namespace chat_answer_routes {

constexpr const char* user = "demo-user";
constexpr const char* chatPath = "/api/private/chat";

// The status stays 0 when no HTTP reply came, so it can't match an expected code by accident. The
// body is a discarded JSON value when the reply isn't JSON.
struct Answer {
    int status = 0;
    ordered_json body;
};

// One state of the answer's row as the shape service serves it.
struct RowState {
    std::string status;
    ordered_json progress;
    std::string response;
    std::string updatedAt;
};

// Keeps three cases apart: a missing column reads "<absent>", a NULL one "<null>", and any other
// gives its text. A comparison with an expected value then fails with a readable message instead
// of throwing.
std::string column(const ShapeLog::Row& row, const char* name)
{
    const auto found = row.find(name);
    return found == row.end() ? "<absent>" : found->second.value_or("<null>");
}

// The column's JSON; null for a NULL or absent column.
ordered_json jsonColumn(const ShapeLog::Row& row, const char* name)
{
    const auto found = row.find(name);
    if (found == row.end() || !found->second)
        return nullptr;
    // With exceptions turned off, text that isn't JSON gives a discarded value, so the expectation
    // that uses it fails instead of the parse throwing.
    return ordered_json::parse(*found->second, nullptr, false);
}

bool isFixedWidthUtc(const std::string& text)
{
    // The milliseconds must have three digits: "2025-06-15T15:06:40.000Z" matches and
    // "2025-06-15T15:06:40Z" doesn't. The tests compare dates as text, which is right only while
    // the width is fixed.
    static const std::regex pattern(R"(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3}Z)");
    return std::regex_match(text, pattern);
}

// The chat's requests on the stand-in over HTTP, and the synced rows its answers write.
class ChatAnswerRoutesTest : public ::testing::Test {
protected:
    ChatAnswerRoutesTest()
    {
        // The server starts before its port is read for the client. The second token belongs to
        // another user, for the checks that one user can't reach another's chats and jobs.
        server.start();
        server.acceptToken("owner-token", user);
        server.acceptToken("other-token", "demo-user-2");
        client = std::make_unique<httplib::Client>("127.0.0.1", server.port());
        client->set_read_timeout(std::chrono::seconds(20));
    }

    Answer send(const std::string& method, const std::string& path, const std::string& body = "{}",
        const char* token = "owner-token")
    {
        const httplib::Headers headers{{"Authorization", std::string("Bearer ") + token}};
        // A GET has no body, so the body argument is ignored for it; any other method name is sent
        // as a POST.
        const auto result = method == "GET" ? client->Get(path, headers) : client->Post(path, headers, body, "application/json");
        if (!result)
            return {};
        return {result->status, ordered_json::parse(result->body, nullptr, false)};
    }

    Answer ask(const ordered_json& body, const char* token = "owner-token")
    {
        return send("POST", chatPath, body.dump(), token);
    }

    ShapeLog::Row row(const std::string& table, const std::string& id)
    {
        // A read from -1 gives the row's present state, not its history, so one operation is
        // enough. An unknown id gives an empty Row, which callers test with empty().
        const auto rows = server.shapeLog().read(ShapeLog::Query{user, table, std::pair{std::string("id"), id}, {}}, -1, 1)
                              .operations;
        return rows.empty() ? ShapeLog::Row{} : rows.front().value;
    }

    std::vector<ShapeLog::Row> messages(const std::string& conversationId)
    {
        std::vector<ShapeLog::Row> rows;
        const ShapeLog::Query query{user, "Message", std::pair{std::string("conversationId"), conversationId}, {}};
        for (const auto& operation : server.shapeLog().read(query, -1, 1000).operations)
            rows.push_back(operation.value);
        // Sorted by the date's text, which equals time order for fixed-width dates. The sort isn't
        // stable, so rows with the same date would have no dependable order.
        std::ranges::sort(rows, {}, [](const ShapeLog::Row& row) { return column(row, "date"); });
        return rows;
    }

    RowState state(const std::string& messageId)
    {
        const ShapeLog::Row answer = row("Message", messageId);
        // The row must exist: value() throws when the data column gives JSON null instead of an
        // object. Check row() first where an answer may not have appeared yet.
        return {column(answer, "processingStatus"), jsonColumn(answer, "progress"),
            jsonColumn(answer, "data").value("response", "<none>"), column(answer, "updatedAt")};
    }

    // Every state the row goes through, one per frame, each frame one change of the log.
    std::vector<RowState> follow(const std::string& messageId)
    {
        // The first entry is the row before any frame, so states[i] is the row after i frames.
        std::vector<RowState> states{state(messageId)};
        std::size_t running = 1;
        while (running > 0) {
            const std::int64_t before = server.shapeLog().lastSeenLsn();
            // The loop ends with the frame after which nothing is running, so the last state is
            // the finished one. The call takes no message id, so let only one answer run while
            // following it.
            running = server.advanceChatFrame();
            // The position in the log must grow by exactly one. A frame that wrote twice would
            // pass through a state that this list misses.
            EXPECT_EQ(server.shapeLog().lastSeenLsn(), before + 1) << "one frame, one change";
            states.push_back(state(messageId));
        }
        return states;
    }

    // Declared before the server that uses it: members are destroyed in reverse order, so the
    // folder is removed after the server is gone.
    QTemporaryDir dataDir;
    // The clock is fixed at 2025-06-15T15:06:40Z, so the dates in the rows don't depend on how
    // fast the test runs.
    DevServer server{DevServer::Options{dataDir.path().toStdString(), 0,
        [] { return std::chrono::system_clock::time_point(std::chrono::seconds(1'750'000'000)); }}};
    std::unique_ptr<httplib::Client> client;
};

TEST_F(ChatAnswerRoutesTest, MessageCreatesTheConversationAndAnswerRowsThenContinuesIt)
{
    const Answer started = ask({{"message", "What did we decide?"}, {"conversationId", "C0FFEE-1"},
        {"transcriptId", "mem-demo-1"}, {"model", "gpt-6-sol"}, {"platform", "mac"}});
    ASSERT_EQ(started.status, 200) << started.body.dump();
    EXPECT_EQ(started.body["conversationId"], "C0FFEE-1");
    const std::string answerId = started.body["messageId"];

    const ShapeLog::Row conversation = row("Conversation", "C0FFEE-1");
    EXPECT_EQ(column(conversation, "name"), "What did we decide?");
    EXPECT_EQ(column(conversation, "transcriptId"), "mem-demo-1");
    const auto rows = messages("C0FFEE-1");
    ASSERT_EQ(rows.size(), 2u);
    // Both rows come from one request under a stopped clock, so this order can be relied on only
    // if the answer is dated later than the question.
    EXPECT_EQ(column(rows[0], "sender"), "user");
    EXPECT_EQ(column(rows[0], "type"), "agentQuery");
    EXPECT_EQ(column(rows[0], "query"), "What did we decide?");
    EXPECT_EQ(column(rows[1], "id"), answerId);
    EXPECT_EQ(column(rows[1], "sender"), "assistant");
    EXPECT_EQ(column(rows[1], "processingStatus"), "processing");
    EXPECT_EQ(column(rows[1], "transcriptId"), "mem-demo-1");
    EXPECT_TRUE(isFixedWidthUtc(column(rows[1], "date")));

    server.finishChat();
    EXPECT_EQ(state(answerId).status, "done");
    EXPECT_EQ(jsonColumn(row("Message", answerId), "data")["model"], "gpt-6-sol");

    // The next question continues the conversation and sorts after everything before it.
    const Answer next = ask({{"message", "And then?"}, {"conversationId", "C0FFEE-1"}});
    ASSERT_EQ(next.status, 200);
    EXPECT_EQ(next.body["conversationId"], "C0FFEE-1");
    const auto after = messages("C0FFEE-1");
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(column(after[2], "query"), "And then?");
    EXPECT_EQ(column(after[3], "id"), next.body["messageId"]);
    // The name still comes from the first question; a later one must not rename the conversation.
    EXPECT_EQ(column(row("Conversation", "C0FFEE-1"), "name"), "What did we decide?");

    // Without an id the stand-in names a new conversation.
    const Answer fresh = ask({{"message", "Hello"}});
    ASSERT_EQ(fresh.status, 200);
    EXPECT_NE(fresh.body["conversationId"], "C0FFEE-1");
    EXPECT_EQ(messages(fresh.body["conversationId"]).size(), 2u);
}

TEST_F(ChatAnswerRoutesTest, AnswerGoesThroughToolsThenGrowingRewritesThenDone)
{
    const Answer started = ask({{"message", "Where is the launch?"}, {"conversationId", "conv-a"}});
    ASSERT_EQ(started.status, 200);
    // With this answer the first two frames are tool calls and the third is the first rewrite, so
    // the rewrites start at states[3].
    const std::vector<RowState> states = follow(started.body["messageId"]);

    ASSERT_GT(states.size(), 10u);
    EXPECT_EQ(states[0].status, "processing");
    EXPECT_EQ(states[0].response, "");
    EXPECT_EQ(states[1].progress["toolName"], "getMemories");
    EXPECT_EQ(states[2].progress["toolName"], "getThreads");
    EXPECT_FALSE(states[3].progress.contains("toolName")) << "writing names no tool";

    const std::string whole = states.back().response;
    EXPECT_EQ(states.back().status, "done");
    EXPECT_TRUE(states.back().progress.is_null());
    EXPECT_NE(whole.find("[REASONING]"), std::string::npos);
    EXPECT_NE(whole.find("[RESPONSE]"), std::string::npos);
    // One visible character made of four code points: a woman, a skin tone, a joiner and a
    // computer. Finding all four in sequence shows that growing in steps didn't lose or reorder a
    // piece.
    EXPECT_NE(whole.find("\U0001F469\U0001F3FD\u200D\U0001F4BB"), std::string::npos);
    bool splitAccent = false;
    // Leaves out the last state, whose status is already "done". That bound also makes states[i +
    // 1] valid for the accent check.
    for (std::size_t i = 3; i + 1 < states.size(); ++i) {
        const RowState& rewrite = states[i];
        EXPECT_EQ(rewrite.status, "processing");
        EXPECT_TRUE(whole.starts_with(rewrite.response)) << "each rewrite holds the whole text so far";
        EXPECT_LT(states[i - 1].response.size(), rewrite.response.size());
        // True when one rewrite stops at "Cafe" and the next has U+0301 after it, so the last
        // letter changes its look although text was only added.
        splitAccent = splitAccent || (rewrite.response.ends_with("Cafe") && states[i + 1].response.find("Cafe\u0301") != std::string::npos);
        // Dates are fixed-width, so their text order is their time order; rewrites come 30–120 ms apart.
        ASSERT_TRUE(isFixedWidthUtc(rewrite.updatedAt));
        EXPECT_GT(rewrite.updatedAt, states[i - 1].updatedAt);
        if (i > 3) {
            // Characters 20 to 22 are the milliseconds: in "2025-06-15T15:06:40.980Z" they are
            // 980.
            const int gap = std::stoi(rewrite.updatedAt.substr(20, 3)) - std::stoi(states[i - 1].updatedAt.substr(20, 3));
            // Undoes the wrap at a full second: from 980 to 040 the gap is -940, and (-940 + 1000)
            // % 1000 is 60 ms.
            const int millis = (gap + 1000) % 1000;
            EXPECT_TRUE(millis >= 30 && millis <= 120) << millis;
        }
    }
    EXPECT_TRUE(splitAccent) << "one rewrite ends between a letter and its combining accent";
    // The answer has ended, so even an hour finds nothing to run and the row keeps its text.
    EXPECT_EQ(server.advanceChat(std::chrono::hours(1)), 0u);
    EXPECT_EQ(state(started.body["messageId"]).response, whole);
}

TEST_F(ChatAnswerRoutesTest, ScriptedAnswersFailDropRewritesAndComeLate)
{
    server.scriptChatAnswer(ChatAnswerScript{{"e", "e\u0301", "e\u0301 done"}, "Model overloaded", {1}, {}});
    const Answer failing = ask({{"message", "Try"}, {"conversationId", "conv-b"}});
    const std::vector<RowState> states = follow(failing.body["messageId"]);
    std::vector<std::string> responses;
    for (const RowState& rowState : states) {
        // Frames that change only the status or progress repeat the text, so equal neighbours are
        // folded into one entry.
        if (responses.empty() || responses.back() != rowState.response)
            responses.push_back(rowState.response);
    }
    EXPECT_EQ(responses, (std::vector<std::string>{"", "e", "e\u0301 done"})) << "the dropped rewrite never lands";
    EXPECT_EQ(states.back().status, "failed");
    EXPECT_EQ(states.back().progress, (ordered_json{{"error", "Model overloaded"}}));

    // A late row is absent at first, then appears once with everything written meanwhile.
    server.scriptChatAnswer(ChatAnswerScript{{"Late text"}, std::nullopt, {}, std::chrono::milliseconds(2000)});
    const Answer late = ask({{"message", "Slow"}, {"conversationId", "conv-c"}});
    const std::string lateId = late.body["messageId"];
    EXPECT_TRUE(row("Message", lateId).empty());
    // Advances add up: after 1500 ms the row is still absent, and another 500 ms reaches the
    // scripted 2000 ms.
    server.advanceChat(std::chrono::milliseconds(1500));
    EXPECT_TRUE(row("Message", lateId).empty());
    server.advanceChat(std::chrono::milliseconds(500));
    EXPECT_EQ(state(lateId).response, "Late text");
    EXPECT_EQ(state(lateId).status, "done");

    server.failNextChatAnswer("Context too long");
    const Answer failed = ask({{"message", "Once more"}, {"conversationId", "conv-d"}});
    server.finishChat();
    EXPECT_EQ(state(failed.body["messageId"]).status, "failed");
    EXPECT_EQ(state(failed.body["messageId"]).progress["error"], "Context too long");
}

TEST_F(ChatAnswerRoutesTest, StopEndsTheRunningAnswerWithItsTextSoFar)
{
    const Answer started = ask({{"message", "Long answer"}, {"conversationId", "conv/stop"}});
    const std::string answerId = started.body["messageId"];
    // Eight frames get past the tool calls into the rewrites while the answer is still running.
    // The stop below needs both: some text to keep and something to end.
    for (int i = 0; i < 8; ++i)
        server.advanceChatFrame();
    const std::string partial = state(answerId).response;
    ASSERT_FALSE(partial.empty());

    // The "/" of the id travels as %2F, so the route has to decode the segment and must not split
    // the path there.
    const std::string stopPath = "/api/private/mobile/chat/conv%2Fstop/stop";
    // Another user gets 404, as for an unknown chat, and the answer must survive the attempt: the
    // owner's stop right after still finds it running.
    EXPECT_EQ(send("POST", stopPath, "{}", "other-token").status, 404);
    const Answer stopped = send("POST", stopPath);
    EXPECT_EQ(stopped.status, 200);
    EXPECT_EQ(stopped.body, (ordered_json{{"stopped", true}}));
    EXPECT_EQ(state(answerId).status, "done");
    EXPECT_EQ(state(answerId).response, partial);
    EXPECT_TRUE(state(answerId).progress.is_null());
    EXPECT_EQ(server.advanceChat(std::chrono::hours(1)), 0u);
    EXPECT_EQ(state(answerId).response, partial);

    // Stopping again is no error; the reply says that nothing was running.
    EXPECT_EQ(send("POST", stopPath).body, (ordered_json{{"stopped", false}}));

    // Stopped before its late row appeared, the answer's row comes already stopped.
    server.scriptChatAnswer(ChatAnswerScript{{"first", "first words"}, std::nullopt, {}, std::chrono::seconds(5)});
    const Answer late = ask({{"message", "Slow one"}, {"conversationId", "conv/stop"}});
    for (int frame = 0; frame < 3; ++frame) // two tools, then the first rewrite
        server.advanceChatFrame();
    // The row is still held back by its five seconds, so the stop has to act on an answer that no
    // client has seen yet.
    ASSERT_TRUE(row("Message", late.body["messageId"]).empty());
    EXPECT_EQ(send("POST", stopPath).body, (ordered_json{{"stopped", true}}));
    EXPECT_EQ(state(late.body["messageId"]).status, "done");
    // Only the first rewrite had been written when the stop came, so "first words" never reaches
    // the row.
    EXPECT_EQ(state(late.body["messageId"]).response, "first");
    EXPECT_EQ(column(row("Message", late.body["messageId"]), "sender"), "assistant");
    EXPECT_EQ(send("POST", "/api/private/mobile/chat/no-such-chat/stop").status, 404);
}

TEST_F(ChatAnswerRoutesTest, DraftStartsABackgroundJobWhosePhasesMovePerPoll)
{
    const Answer started = ask({{"message", "a proposal for the Acme pilot"}, {"command", "draft"},
        {"conversationId", "conv-draft"}});
    ASSERT_EQ(started.status, 200);
    server.finishChat();

    const auto rows = messages("conv-draft");
    // In date order these are the question, the reply and the tool row that carries the job.
    ASSERT_EQ(rows.size(), 3u);
    const ShapeLog::Row& tool = rows[2];
    EXPECT_EQ(column(tool, "type"), "toolUse");
    EXPECT_GT(column(tool, "date"), column(rows[1], "date")) << "the job is not answered by the reply before it";
    const ordered_json call = jsonColumn(tool, "data")["toolUses"][0];
    EXPECT_EQ(call["functionName"], "startBackgroundJob");
    EXPECT_EQ(call["input"], (ordered_json{{"kind", "draft"}, {"goal", "a proposal for the Acme pilot"}}));
    const std::string jobId = call["output"]["jobId"];
    const std::string assetId = call["output"]["assetId"];
    EXPECT_EQ(state(started.body["messageId"]).progress, nullptr);
    EXPECT_FALSE(row("Asset", assetId).empty());

    const std::string jobPath = "/api/private/mobile/chat/job/" + jobId;
    EXPECT_EQ(send("GET", jobPath, "", "other-token").status, 404);
    // The job moves on by being asked, not by time: the owner's first two polls see "running" and
    // the third sees "done".
    EXPECT_EQ(send("GET", jobPath).body["phase"], "running");
    EXPECT_EQ(send("GET", jobPath).body["phase"], "running");
    const Answer done = send("GET", jobPath);
    EXPECT_EQ(done.body["phase"], "done");
    EXPECT_EQ(done.body["kind"], "draft");
    EXPECT_EQ(done.body["assetId"], assetId);
    EXPECT_EQ(done.body["message"]["sender"], "assistant");
    EXPECT_EQ(send("GET", jobPath).body, done.body) << "a finished job stays finished";

    // Finishing the job added one message, from three rows to four, and the extra poll of the
    // finished job added no second one.
    const auto after = messages("conv-draft");
    ASSERT_EQ(after.size(), 4u);
    EXPECT_EQ(column(after[3], "type"), "agentResponse");
    EXPECT_EQ(column(after[3], "id"), done.body["message"]["id"]);
    EXPECT_EQ(send("GET", "/api/private/mobile/chat/job/job-unknown").status, 404);
}

TEST_F(ChatAnswerRoutesTest, CodingIsRefusedUntilAMacHoldsTheSessionThenReportsCodexStages)
{
    const ordered_json coding{{"message", "where is billing computed?"}, {"command", "coding"}, {"conversationId", "conv-code"}};
    // The log's position covers all tables, so an unchanged value shows that the refusal wrote
    // neither a conversation nor a message.
    const std::int64_t before = server.shapeLog().lastSeenLsn();
    const Answer refused = ask(coding);
    EXPECT_EQ(refused.status, 409);
    EXPECT_EQ(refused.body["code"], "skill_not_ready");
    EXPECT_EQ(server.shapeLog().lastSeenLsn(), before) << "a refused message leaves no rows";
    // A ready skill of the document's compose box runs.
    EXPECT_EQ(ask({{"message", "the intro"}, {"command", "tighten"}, {"draftAssetId", "asset-demo-brief"},
                  {"conversationId", "conv-doc"}}).status, 200);
    // Ends this answer so that follow() further down has only one running answer to step.
    server.finishChat();

    // A chat the backend does not have yet cannot be reported on its own...
    ordered_json reported = coding;
    reported["askSession"] = {{"state", "attached"}, {"workerId", "Dana's MacBook"},
        {"reading", {{"identity", "i"}, {"branch", nullptr}, {"commit", "c"}, {"treeFingerprint", "t"}}}};
    const std::string sessionPath = "/api/private/mobile/chat/conv-code/ask-session";
    // The refused question left no conversation behind, which is why the chat is unknown here
    // although its id was already used.
    const Answer unknown = send("POST", sessionPath, reported["askSession"].dump());
    EXPECT_EQ(unknown.status, 404);
    EXPECT_EQ(unknown.body["code"], "not_found");
    // ...but the message itself may bring the Mac's session report, which makes the skill ready.
    const Answer started = ask(reported);
    ASSERT_EQ(started.status, 200) << started.body.dump();
    EXPECT_EQ(started.body["askSession"]["state"], "attached");
    EXPECT_EQ(started.body["askSession"]["workerId"], "Dana's MacBook");
    EXPECT_TRUE(started.body["askSession"]["runId"].is_string());
    const Answer known = send("POST", sessionPath, reported["askSession"].dump());
    EXPECT_EQ(known.status, 200);
    EXPECT_EQ(known.body["runId"], started.body["askSession"]["runId"]) << "the same reading keeps its run";
    const std::vector<RowState> states = follow(started.body["messageId"]);
    std::vector<std::string> stages;
    for (const RowState& rowState : states) {
        // The count of answered parts is added to the stage's name, so "reading_code" with 2
        // answered becomes "reading_code2" and one list shows both the order and the progress.
        if (rowState.progress.is_object() && rowState.progress.contains("stage"))
            stages.push_back(rowState.progress["stage"].get<std::string>()
                + (rowState.progress.contains("answered") ? std::to_string(rowState.progress["answered"].get<int>()) : ""));
    }
    EXPECT_EQ(stages, (std::vector<std::string>{"waiting_for_computer", "reading_code0", "reading_code1",
                          "reading_code2", "reading_code3", "writing"}));
    EXPECT_EQ(states[1].progress["workerLabel"], "Dana's MacBook");
    EXPECT_EQ(states[1].progress["toolName"], "askCodex");
    EXPECT_EQ(states.back().status, "done");
}

TEST_F(ChatAnswerRoutesTest, PythonAnswerBuildsANotebookWhileItWritesAndStopsWithIt)
{
    // Reads the row again on each call, so "running" and "finished" below are two snapshots of one
    // message.
    const auto data = [this](const Answer& started) { return jsonColumn(row("Message", started.body["messageId"]), "data"); };
    const Answer built = ask({{"message", "chart the signups"}, {"command", "python"}, {"conversationId", "conv-py"}});
    ASSERT_EQ(built.status, 200);
    for (int frame = 0; frame < 6; ++frame)
        server.advanceChatFrame();
    // Taken in the middle of the answer: the card must already exist with the plan's first step
    // under way, and not be added only at the end.
    const ordered_json running = data(built);
    EXPECT_EQ(running["notebookCard"]["state"], "running");
    EXPECT_EQ(running["agentProgress"]["plan"][0]["state"], "doing");
    EXPECT_FALSE(row("Asset", running["notebookCard"]["notebookAssetId"]).empty()) << "the card opens its notebook";
    server.finishChat();
    const ordered_json finished = data(built);
    EXPECT_EQ(finished["notebookCard"]["state"], "done");
    for (const auto& step : finished["agentProgress"]["plan"])
        EXPECT_EQ(step["state"], "done");

    const Answer stopped = ask({{"message", "chart again"}, {"command", "python"}, {"conversationId", "conv-py"}});
    for (int frame = 0; frame < 6; ++frame)
        server.advanceChatFrame();
    ASSERT_EQ(send("POST", "/api/private/mobile/chat/conv-py/stop").status, 200);
    // A stop has its own card state, different from "done", and the steps made so far stay in the
    // row.
    EXPECT_EQ(data(stopped)["notebookCard"]["state"], "stopped");
    EXPECT_TRUE(data(stopped).contains("agentProgress"));
}

TEST_F(ChatAnswerRoutesTest, SeededChatsHoldALongHistoryAToolCallAndAMemoryChat)
{
    // The fixture doesn't seed, so the other tests start without these chats and can count their
    // rows exactly.
    server.seedDemoShapes(user);
    const auto history = messages("conv-seed-0000");
    EXPECT_GT(history.size(), 80u);
    std::set<std::string> days;
    for (const ShapeLog::Row& message : history) {
        ASSERT_TRUE(isFixedWidthUtc(column(message, "date")));
        // The first ten characters are the day, as in "2025-06-15", so the set's size is the
        // number of different days.
        days.insert(column(message, "date").substr(0, 10));
        if (column(message, "sender") == "assistant") {
            EXPECT_TRUE(jsonColumn(message, "data")["response"].is_string());
        }
    }
    EXPECT_GE(days.size(), 5u);

    const auto tools = messages("conv-seed-0001");
    const auto toolRow = std::ranges::find_if(tools, [](const ShapeLog::Row& r) { return column(r, "type") == "toolUse"; });
    // Asserted before the iterator is dereferenced. The job is the second entry of this row's tool
    // uses, hence index 1 below.
    ASSERT_NE(toolRow, tools.end());
    const ordered_json job = jsonColumn(*toolRow, "data")["toolUses"][1];
    EXPECT_EQ(job["input"]["kind"], "draft");
    EXPECT_FALSE(row("Asset", job["output"]["assetId"]).empty()) << "the card opens a document that exists";
    EXPECT_EQ(column(tools.back(), "type"), "agentResponse");
    EXPECT_TRUE(jsonColumn(tools.back(), "data").contains("notebookCard"));

    EXPECT_EQ(column(row("Conversation", "conv-seed-0002"), "transcriptId"), "mem-demo-1");
    const auto memoryChat = messages("conv-seed-0002");
    ASSERT_EQ(memoryChat.size(), 2u);
    EXPECT_EQ(column(memoryChat[0], "transcriptId"), "mem-demo-1");

    // A question asked in the seeded chat comes after its history.
    const Answer next = ask({{"message", "One more"}, {"conversationId", "conv-seed-0000"}});
    ASSERT_EQ(next.status, 200);
    // messages() sorts by date, so the new answer comes last only if it is dated after the whole
    // seeded history.
    EXPECT_EQ(column(messages("conv-seed-0000").back(), "id"), next.body["messageId"]);
}

TEST_F(ChatAnswerRoutesTest, BadInputGetsAClearErrorAndWritesNothing)
{
    const std::int64_t before = server.shapeLog().lastSeenLsn();
    // Each body is paired with the exact message it must get. "[]" parses but isn't an object, a
    // message of blanks counts as none, and an attached session without its worker and reading is
    // invalid.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"not json", "Invalid request body"},
        {R"([])", "Invalid request body"},
        {R"({})", "A message is required"},
        {R"({"message":"   "})", "A message is required"},
        {R"({"message":7})", "A message is required"},
        {R"({"message":"hi","conversationId":7})", "\"conversationId\" must be a string"},
        {R"({"message":"hi","conversationId":""})", "Invalid conversationId"},
        {R"({"message":"hi","conversationId":"two words"})", "Invalid conversationId"},
        {R"({"message":"hi","transcriptId":"a\nb"})", "Invalid transcriptId"},
        {R"({"message":"hi","command":"nope"})", "Unknown command \"nope\""},
        {R"({"message":"hi","model":["x"]})", "\"model\" must be a string"},
        {R"({"message":"hi","askSession":"attached"})", "\"askSession\" must be an object"},
        {R"({"message":"hi","askSession":{"state":"attached"}})", "Invalid askSession"},
    };
    for (const auto& [body, message] : cases) {
        const Answer answer = send("POST", chatPath, body);
        EXPECT_EQ(answer.status, 400) << body;
        EXPECT_EQ(answer.body["message"], message) << body;
    }
    // "%20" decodes to a space, which the id rule refuses, so this is 400 and not the 404 of an
    // unknown chat.
    EXPECT_EQ(send("POST", "/api/private/mobile/chat/a%20b/stop").status, 400);
    // Compared once after all the refusals, so a write by any of them would show.
    EXPECT_EQ(server.shapeLog().lastSeenLsn(), before);
    EXPECT_EQ(send("POST", chatPath, R"({"message":"hi"})", "no-token").status, 401);
}

} // namespace chat_answer_routes
} // namespace
