#include "devserver/ChatAnswerRoutes.h"

#include "devserver/AdapterRoutes.h"
#include "devserver/ChatAnswers.h"
#include "devserver/Crypto.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <SQLiteCpp/Statement.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <string_view>
#include <variant>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

constexpr std::size_t longestChatId = 200;

// The commands the chat's skills answer to.
constexpr std::array<std::string_view, 14> chatCommands{"skills", "coding", "python", "catchup", "owed", "prep",
    "recap", "find", "draft", "email", "research", "tighten", "critique", "summarize"};

// An identifier the client chose: not blank, not too long, without control characters or spaces.
bool isChatId(const std::string& id)
{
    return !id.empty() && id.size() <= longestChatId
        && std::ranges::none_of(id, [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

struct ChatStart {
    std::string message;
    std::optional<std::string> conversationId;
    std::optional<std::string> transcriptId;
    std::optional<std::string> model;
    std::optional<std::string> command;
};

// The body's optional text member; an error text when it is present but no text.
std::optional<std::string> optionalMember(const ordered_json& body, const char* key, std::optional<std::string>& into)
{
    const auto member = body.find(key);
    if (member == body.end() || member->is_null())
        return std::nullopt;
    if (!member->is_string())
        return std::string("\"") + key + "\" must be a string";
    into = member->get<std::string>();
    return std::nullopt;
}

// The chat start body, or the 400 that says what is wrong with it.
std::variant<ChatStart, Reply> readChatStart(const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body)
        return badRequest();
    ChatStart start;
    const auto message = body->find("message");
    if (message == body->end() || !message->is_string()
        || message->get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos)
        return errorReply(400, "A message is required", "BAD_REQUEST");
    start.message = message->get<std::string>();
    std::optional<std::string> unused;
    for (const auto& [key, into] : std::initializer_list<std::pair<const char*, std::optional<std::string>*>>{
             {"conversationId", &start.conversationId}, {"transcriptId", &start.transcriptId}, {"model", &start.model},
             {"command", &start.command}, {"draftAssetId", &unused}, {"notebookAccess", &unused},
             {"platform", &unused}}) {
        if (auto error = optionalMember(*body, key, *into))
            return errorReply(400, *error, "BAD_REQUEST");
    }
    if (start.conversationId && !isChatId(*start.conversationId))
        return errorReply(400, "Invalid conversationId", "BAD_REQUEST");
    if (start.transcriptId && !isChatId(*start.transcriptId))
        return errorReply(400, "Invalid transcriptId", "BAD_REQUEST");
    if (start.command && std::ranges::find(chatCommands, *start.command) == chatCommands.end())
        return errorReply(400, "Unknown command \"" + *start.command + "\"", "BAD_REQUEST");
    return start;
}

// The Mac holding the chat's coding session; none while no worker holds it.
std::optional<std::string> codingWorker(Store& store, const std::string& userId, const std::string& conversationId)
{
    return store.withDatabase([&](SQLite::Database& db) -> std::optional<std::string> {
        if (!db.tableExists("agent_sessions"))
            return std::nullopt;
        SQLite::Statement query(db,
            "SELECT worker_id FROM agent_sessions WHERE user_id = ? AND target_kind = 'chat' AND target_id = ? "
            "AND state = 'attached'");
        query.bind(1, userId);
        query.bind(2, conversationId);
        if (!query.executeStep())
            return std::nullopt;
        return optionalText(query.getColumn(0));
    });
}

std::optional<ShapeLog::Row> liveConversation(ShapeLog& shapes, const std::string& userId, const std::string& id)
{
    const ShapeLog::Query query{userId, "Conversation", std::pair{std::string("id"), id}, {}};
    auto operations = shapes.read(query, -1, 1).operations;
    if (operations.empty())
        return std::nullopt;
    return std::move(operations.front().value);
}

// Creates the conversation under the client's id, or marks the one it continues as changed.
void touchConversation(Store& store, ShapeLog& shapes, const std::string& userId, const ChatStart& start,
    const std::string& conversationId, const std::string& now)
{
    if (liveConversation(shapes, userId, conversationId)) {
        ShapeLog::Row changes{{"id", conversationId}, {"updatedAt", now}};
        if (start.transcriptId)
            changes["transcriptId"] = start.transcriptId;
        shapes.update(userId, "Conversation", changes);
        return;
    }
    std::string name = start.message.substr(0, start.message.find('\n'));
    if (name.size() > 80) {
        std::size_t cut = 80;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name = name.substr(0, cut) + "\u2026";
    }
    const ShapeLog::Row row{{"id", conversationId}, {"name", name}, {"type", "chat"},
        {"transcriptId", start.transcriptId}, {"isFavorite", "false"}, {"createdAt", now}, {"updatedAt", now}};
    shapes.upsert(userId, "Conversation", row);
    addAdapterItems(store, userId, "conversation", {row}, "name");
}

Reply postChat(Store& store, ShapeLog& shapes, ChatAnswers& answers, const RouteRequest& request)
{
    auto read = readChatStart(request);
    if (auto* refusal = std::get_if<Reply>(&read))
        return std::move(*refusal);
    const ChatStart& start = std::get<ChatStart>(read);
    const std::string conversationId = start.conversationId.value_or(crypto::newId("conv-"));

    ChatAnswers::Question question{request.userId, conversationId, start.message, start.command, start.transcriptId,
        start.model, std::nullopt};
    if (start.command == "coding") {
        question.workerLabel = codingWorker(store, request.userId, conversationId);
        if (!question.workerLabel) {
            return errorReply(409, "Ask Codex is not ready: connect your codebase in Keldra on this Mac.",
                "skill_not_ready");
        }
    }
    touchConversation(store, shapes, request.userId, start, conversationId, chatTimestamp(answers.now()));
    const ChatAnswers::Started started = answers.start(question);
    return jsonReply(200, ordered_json{{"conversationId", conversationId}, {"messageId", started.answerMessageId},
                              {"userMessageId", started.userMessageId}});
}

Reply stopChat(ShapeLog& shapes, ChatAnswers& answers, const RouteRequest& request)
{
    const std::string& conversationId = request.params.at("id");
    if (!isChatId(conversationId))
        return errorReply(400, "Invalid conversation id", "BAD_REQUEST");
    const bool stopped = answers.stop(request.userId, conversationId);
    if (!stopped && !liveConversation(shapes, request.userId, conversationId))
        return notFound();
    return jsonReply(200, ordered_json{{"stopped", stopped}});
}

Reply chatJob(ChatAnswers& answers, const RouteRequest& request)
{
    const std::string& jobId = request.params.at("jobId");
    if (!isChatId(jobId))
        return errorReply(400, "Invalid job id", "BAD_REQUEST");
    auto status = answers.pollJob(request.userId, jobId);
    if (!status)
        return notFound();
    return jsonReply(200, *status);
}

} // namespace

void addChatAnswerRoutes(Router& router, Store& store, ShapeLog& shapes, ChatAnswers& answers)
{
    router.add("POST", "/api/private/chat", true, [&store, &shapes, &answers](const RouteRequest& request) {
        return postChat(store, shapes, answers, request);
    });
    router.add("POST", "/api/private/mobile/chat/{id}/stop", true,
        [&shapes, &answers](const RouteRequest& request) { return stopChat(shapes, answers, request); });
    router.add("GET", "/api/private/mobile/chat/job/{jobId}", true,
        [&answers](const RouteRequest& request) { return chatJob(answers, request); });
}

} // namespace keldra::devserver
