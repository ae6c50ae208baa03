#include "devserver/ChatSeed.h"

#include "devserver/ChatAnswers.h"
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

constexpr std::array<const char*, 8> seededQuestions{"What is left on the launch checklist?",
    "Who owns the vendor contract now?", "Summarize yesterday\u2019s standup", "When is the board meeting?",
    "What did Acme ask for?", "Draft a reply to Dana", "Which tasks are overdue?", "What changed in pricing?"};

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

Row seededMessage(const std::string& id, const std::string& conversationId, const char* sender, Instant at)
{
    const std::string date = chatTimestamp(at);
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

Row seededAnswer(const std::string& id, const std::string& conversationId, ordered_json data, Instant at)
{
    Row row = seededMessage(id, conversationId, "assistant", at);
    data["type"] = "agentResponse";
    row["data"] = data.dump();
    return row;
}

std::vector<Row> longChat(Instant now)
{
    std::vector<Row> rows;
    const Instant first = now - longChatSpacing * longChatExchanges;
    for (int i = 0; i < longChatExchanges; ++i) {
        const Instant asked = first + longChatSpacing * i;
        const std::string id = "msg-seed-long-" + std::to_string(i);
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
    const Instant at = now - hours(26);
    const std::string conversation = seededToolChatId;
    const ordered_json calls = ordered_json::array({
        {{"tool", "getMemories"}, {"toolCallId", "call-seed-1"}, {"functionName", "getMemories"},
            {"input", {{"query", "launch"}}}, {"output", {{"count", 3}}}, {"status", "done"}},
        {{"tool", "startBackgroundJob"}, {"toolCallId", "call-seed-2"}, {"functionName", "startBackgroundJob"},
            {"input", {{"kind", "draft"}, {"goal", "a launch brief for the team"}}},
            {"output", {{"jobId", "job-seed-1"}, {"assetId", "asset-demo-brief"}}}, {"status", "done"}},
    });
    Row tools = seededMessage("msg-seed-tool-calls", conversation, "assistant", at + seconds(40));
    tools["type"] = "toolUse";
    tools["data"] = ordered_json{{"type", "toolUse"}, {"toolUses", calls}}.dump();

    const ordered_json progress{{"plan", {{{"text", "Load the signups"}, {"state", "done"}},
                                             {{"text", "Group them by week"}, {"state", "done"}},
                                             {{"text", "Draw the chart"}, {"state", "done"}}}},
        {"spentUsd", 0.42}, {"budgetUsd", 2.0}, {"elapsedMs", 95000.0}, {"budgetMs", 600000.0}};
    return {
        seededQuestion("msg-seed-tool-1", conversation, "a launch brief for the team", at),
        seededAnswer("msg-seed-tool-2", conversation,
            {{"response", "[RESPONSE]\nI started drafting \u201ca launch brief for the team\u201d \U0001F4DD"}},
            at + seconds(30)),
        tools,
        seededAnswer("msg-seed-tool-3", conversation,
            {{"response", "Your document \u201cDraft: a launch brief for the team\u201d is ready \u2705"}},
            at + minutes(3)),
        seededQuestion("msg-seed-tool-4", conversation, "Chart the signups by week", at + minutes(10)),
        seededAnswer("msg-seed-tool-5", conversation,
            {{"response", "Signups grew every week; the chart is in the notebook."}, {"agentProgress", progress},
                {"notebookCard", {{"notebookAssetId", "asset-demo-notes"}, {"title", "Signups by week"},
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
    for (Row& row : rows)
        row["transcriptId"] = "mem-demo-1";
    return rows;
}

} // namespace

void seedChats(ShapeLog& log, const std::string& userId, std::vector<Row>& conversations, Instant now)
{
    for (Row& conversation : conversations) {
        if (conversation["id"] == seededMemoryChatId) {
            conversation["name"] = "Planning sync questions";
            conversation["transcriptId"] = "mem-demo-1";
            conversation["memoryId"] = "mem-demo-1";
            conversation["updatedAt"] = chatTimestamp(now - hours(5));
        }
    }
    std::vector<Row> rows = longChat(now);
    for (std::vector<Row> more : {toolChat(now), memoryChat(now)})
        rows.insert(rows.end(), more.begin(), more.end());
    log.upsertMany(userId, "Message", rows);
}

} // namespace keldra::devserver
