/*
 * Builds the messages of four demo conversations with fixed ids and texts, dated back from a given
 * instant, and writes them to the shape log in one batch. Small row builders are layered: a common
 * message row first, then a question, answer or tool-call row on top. Each chat has a function
 * that returns its rows in time order. seedChats also renames and dates two of the conversation
 * rows it is handed, and those dates have to agree with the offsets used in the chat functions.
 */
#include "devserver/ChatSeed.h"

#include "devserver/ChatAnswers.h"
#include "devserver/NotebookDemoSeed.h"
#include "devserver/ShapeLog.h"

#include <nlohmann/json.hpp>

#include <array>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;
using Instant = std::chrono::system_clock::time_point;

// Enough exchanges for more than 80 sections, three hours apart: six days of history.
constexpr int longChatExchanges = 48;
constexpr hours longChatSpacing{3};

// Paired by index with seededAnswers, so a question added, removed or moved here needs the same
// change there.
constexpr std::array<const char*, 8> seededQuestions{"What is left on the launch checklist?",
    "Who owns the vendor contract now?", "Summarize yesterday\u2019s standup", "When is the board meeting?",
    "What did Acme ask for?", "Draft a reply to Dana", "Which tasks are overdue?", "What changed in pricing?"};

// The entries differ on purpose in form: some carry [REASONING] and [RESPONSE] markers, some are
// plain text, and some hold emoji or an e followed by a combining accent.
constexpr std::array<const char*, 8> seededAnswers{
    "[REASONING]\nThe checklist lives in the launch thread.\n[RESPONSE]\nTwo items are left: the press kit and the "
    "pricing page \U0001F680",
    "Dana took over the vendor contract on Tuesday; the signed copy is still due.",
    "[RESPONSE]\nCheckout work is on track, the onboarding emails slip a day, and nobody is blocked.",
    "The board meeting is on the 14th at 10:00; the deck is due two days before.",
    "Acme wants the pilot in May and a named contact for support \U0001F91D",
    "[REASONING]\nDana asked about the contract timeline.\n[RESPONSE]\nHi Dana, the signed copy goes out on Friday. "
    "Thanks for waiting!",
    "Three tasks are overdue: the budget slides, the security audit notes and the offsite booking.",
    "The Pro plan moves to 24 a month; the team plan stays as it is. Cafe\u0301 talk says nobody minds."};

using Row = ShapeLog::Row;

// The fields shared by questions, answers and tool calls. One timestamp fills date, createdAt and
// updatedAt, so a seeded message looks finished and never edited.
Row seededMessage(const std::string& id, const std::string& conversationId, const char* sender, Instant at)
{
    const std::string date = chatTimestamp(at);
    // The sender becomes a std::string so that its text is compared and not the pointer. Any
    // sender other than "user" gets the answer type, which seededToolCalls then replaces.
    return {{"id", id}, {"type", std::string(sender) == "user" ? "agentQuery" : "agentResponse"}, {"sender", sender},
        {"date", date}, {"conversationId", conversationId}, {"processingStatus", "done"}, {"createdAt", date},
        {"updatedAt", date}};
}

Row seededQuestion(const std::string& id, const std::string& conversationId, const std::string& text, Instant at)
{
    Row row = seededMessage(id, conversationId, "user", at);
    row["query"] = text;
    return row;
}

// Takes data by value because it adds the type before dumping. The row holds the result as JSON
// text, not as a nested object.
Row seededAnswer(const std::string& id, const std::string& conversationId, ordered_json data, Instant at)
{
    Row row = seededMessage(id, conversationId, "assistant", at);
    data["type"] = "agentResponse";
    row["data"] = data.dump();
    return row;
}

// An assistant message that holds only the tool calls it made.
Row seededToolCalls(const std::string& id, const std::string& conversationId, ordered_json calls, Instant at)
{
    Row row = seededMessage(id, conversationId, "assistant", at);
    // Replaces the "agentResponse" set by seededMessage, so that the row's type agrees with the
    // type inside data.
    row["type"] = "toolUse";
    row["data"] = ordered_json{{"type", "toolUse"}, {"toolUses", std::move(calls)}}.dump();
    return row;
}

// An agent's three-step chart plan at the given states, with what it spent of a $2, 10-minute budget.
ordered_json seededChartPlan(const std::array<const char*, 3>& states, double spentUsd, double elapsedMs)
{
    return {{"plan", {{{"text", "Load the signups"}, {"state", states[0]}},
                         {{"text", "Group them by week"}, {"state", states[1]}},
                         {{"text", "Draw the chart"}, {"state", states[2]}}}},
        {"spentUsd", spentUsd}, {"budgetUsd", 2.0}, {"elapsedMs", elapsedMs}, {"budgetMs", 600000.0}};
}

std::vector<Row> longChat(Instant now)
{
    std::vector<Row> rows;
    // Counts back 48 times 3 hours, so exchange 0 is 144 hours old and exchange 47 is 3 hours old.
    // No message lands in the future.
    const Instant first = now - longChatSpacing * longChatExchanges;
    for (int i = 0; i < longChatExchanges; ++i) {
        const Instant asked = first + longChatSpacing * i;
        // The index keeps ids unique: exchange 5 yields "msg-seed-long-5-q" and
        // "msg-seed-long-5-a".
        const std::string id = "msg-seed-long-" + std::to_string(i);
        // The modulo repeats the eight questions six times over the 48 exchanges. The answer below
        // uses the same index, which keeps each pair together.
        rows.push_back(seededQuestion(id + "-q", seededLongChatId, seededQuestions[std::size_t(i) % seededQuestions.size()], asked));
        rows.push_back(seededAnswer(id + "-a", seededLongChatId,
            {{"response", seededAnswers[std::size_t(i) % seededAnswers.size()]}}, asked + seconds(20)));
    }
    return rows;
}

// A draft started in the background and finished, with the tool calls that started it, then a
// notebook built with an agent's plan.
std::vector<Row> toolChat(Instant now)
{
    // Offsets below are added to this instant. The last one is 12 minutes, so the whole chat stays
    // more than 25 hours in the past.
    const Instant at = now - hours(26);
    const std::string conversation = seededToolChatId;
    // The second call's output names the job and the asset it started, which ties the later
    // "ready" answer to a document.
    const ordered_json calls = ordered_json::array({
        {{"tool", "getMemories"}, {"toolCallId", "call-seed-1"}, {"functionName", "getMemories"},
            {"input", {{"query", "budget"}}}, {"output", {{"count", 3}}}, {"status", "done"}},
        {{"tool", "startBackgroundJob"}, {"toolCallId", "call-seed-2"}, {"functionName", "startBackgroundJob"},
            {"input", {{"kind", "draft"}, {"goal", "the quarterly budget brief"}}},
            {"output", {{"jobId", "job-seed-1"}, {"assetId", "asset-demo-brief"}}}, {"status", "done"}},
    });
    // Dated 40 seconds in, between the answer at 30 seconds and the one at 3 minutes; its place in
    // the returned list matches.
    const Row tools = seededToolCalls("msg-seed-tool-calls", conversation, calls, at + seconds(40));
    // A finished plan: all three steps done, with $0.42 and 95 seconds spent, both well under
    // budget.
    const ordered_json progress = seededChartPlan({"done", "done", "done"}, 0.42, 95000.0);
    return {
        seededQuestion("msg-seed-tool-1", conversation, "the quarterly budget brief", at),
        seededAnswer("msg-seed-tool-2", conversation,
            {{"response", "[RESPONSE]\nI started drafting \u201cthe quarterly budget brief\u201d \U0001F4DD"}},
            at + seconds(30)),
        tools,
        seededAnswer("msg-seed-tool-3", conversation,
            {{"response", "Your document \u201cQuarterly budget brief\u201d is ready \u2705"}},
            at + minutes(3)),
        seededQuestion("msg-seed-tool-4", conversation, "Chart the signups by week", at + minutes(10)),
        seededAnswer("msg-seed-tool-5", conversation,
            {{"response", "Signups grew every week; the chart is in the notebook."}, {"agentProgress", progress},
                {"notebookCard", {{"notebookAssetId", demoNotebookAssetId}, {"title", "Signups by week"},
                                     {"state", "done"}}}},
            at + minutes(12)),
    };
}

std::vector<Row> memoryChat(Instant now)
{
    const Instant at = now - hours(5);
    std::vector<Row> rows{
        seededQuestion("msg-seed-memory-1", seededMemoryChatId, "Who owns the budget slides?", at),
        seededAnswer("msg-seed-memory-2", seededMemoryChatId,
            {{"response", "[RESPONSE]\nDana owns the budget slides; they are due before the board meeting."}},
            at + seconds(15)),
    };
    // Each message carries the same transcript id that seedChats puts on the conversation row;
    // change the two together.
    for (Row& row : rows)
        row["transcriptId"] = "mem-demo-1";
    return rows;
}

// Three days of planning a launch: an answer with labelled texts and lists, one that searched with
// tools and started a draft, one with an agent's plan and one with the notebook it built. The days
// are more than a day apart, so each starts under its own date divider.
std::vector<Row> rowsChat(Instant now)
{
    const std::string conversation = seededRowsChatId;
    // The starts are 30 and then 31 hours apart. A gap under 24 hours could put two of them on the
    // same calendar day. The last answer comes 4 minutes after the third start, so it is still 56
    // minutes old.
    const Instant first = now - hours(62);
    const Instant second = now - hours(32);
    const Instant third = now - hours(1);
    // One search succeeds and one fails. The failed call has an error and no output, so both
    // outcomes appear in one answer. These calls go inside that answer's data, while the draft
    // call below gets a message of its own.
    const ordered_json searches = ordered_json::array({
        {{"tool", "searchEmails"}, {"toolCallId", "call-rows-1"}, {"functionName", "searchEmails"},
            {"input", {{"query", "Acme pilot"}}}, {"output", {{"count", 4}}}, {"status", "done"}},
        {{"tool", "getMemories"}, {"toolCallId", "call-rows-2"}, {"functionName", "getMemories"},
            {"input", {{"query", "Acme"}}}, {"status", "error"}, {"error", "timeout"}},
    });
    // array() makes the single call a one-element list, the same form as the longer lists of
    // calls.
    const ordered_json draft = ordered_json::array({
        {{"tool", "startBackgroundJob"}, {"toolCallId", "call-rows-3"}, {"functionName", "startBackgroundJob"},
            {"input", {{"kind", "draft"}, {"goal", "the Acme pilot in the quarterly budget brief"}}},
            {"output", {{"jobId", "job-rows-1"}, {"assetId", "asset-demo-brief"}}}, {"status", "done"}},
    });
    // Two minutes after the second start places it behind the answer at 40 seconds that announces
    // the draft.
    const Row started = seededToolCalls("msg-rows-draft", conversation, draft, second + minutes(2));
    // A plan caught midway: the first step done, the second running, the third pending. It is not
    // const because the current step's label is added next.
    ordered_json plan = seededChartPlan({"done", "doing", "pending"}, 0.18, 41000.0);
    plan["step"] = "Grouping the signups";
    return {
        seededQuestion("msg-rows-1", conversation, "Plan the launch week for me", first),
        seededAnswer("msg-rows-2", conversation,
            {{"reasoning", "The launch is on Friday and two items are still open."},
                {"response", "Here is the week, **day by day**: the press kit first, the pricing page last."},
                {"proposed", "Move the press kit review to Wednesday."},
                {"question", "Should the pricing page wait for the board?"},
                {"mainPoints", {"Press kit on Wednesday", "Pricing page on Thursday", "Launch on Friday"}},
                {"actionItems", {"Book the review with Dana", "Send the kit to Acme", "Publish the page"}}},
            first + seconds(20)),
        seededQuestion("msg-rows-3", conversation, "What did Acme say? Put the pilot in the budget brief", second),
        seededAnswer("msg-rows-4", conversation,
            {{"response", "Acme wants the pilot in May; I am adding it to the budget brief."}, {"toolUses", searches}},
            second + seconds(40)),
        started,
        seededQuestion("msg-rows-5", conversation, "Chart the signups by week", third),
        seededAnswer("msg-rows-6", conversation,
            {{"response", "I am charting the signups now."}, {"agentProgress", plan}}, third + seconds(30)),
        seededAnswer("msg-rows-7", conversation,
            {{"response", "The chart is in the notebook."},
                {"notebookCard", {{"notebookAssetId", demoNotebookAssetId}, {"title", "Signups by week"},
                                     {"state", "done"}}}},
            third + minutes(4)),
    };
}

} // namespace

// Edits matching rows in place and adds none, so a conversation missing from the list still gets
// its messages but no name or date here. The long and tool chats' rows are left as they came.
void seedChats(ShapeLog& log, const std::string& userId, std::vector<Row>& conversations, Instant now)
{
    for (Row& conversation : conversations) {
        if (conversation["id"] == seededMemoryChatId) {
            conversation["name"] = "Planning sync questions";
            conversation["transcriptId"] = "mem-demo-1";
            conversation["memoryId"] = "mem-demo-1";
            // Five hours matches the start in memoryChat, as the one hour below matches the third
            // day in rowsChat. Shift them together, or the conversation's date drifts from its
            // messages.
            conversation["updatedAt"] = chatTimestamp(now - hours(5));
        } else if (conversation["id"] == seededRowsChatId) {
            conversation["name"] = "Launch week plan";
            conversation["updatedAt"] = chatTimestamp(now - hours(1));
        }
    }
    std::vector<Row> rows = longChat(now);
    // Joins the other chats to the long one so that the log receives a single upsertMany call.
    for (std::vector<Row> more : {toolChat(now), memoryChat(now), rowsChat(now)})
        rows.insert(rows.end(), more.begin(), more.end());
    log.upsertMany(userId, "Message", rows);
}

} // namespace keldra::devserver
