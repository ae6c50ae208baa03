/*
 * Takes chat messages, stops running answers and reports on jobs. A start is first read and
 * checked in full; then its session report is applied and its command looked up through the
 * router's own skills route. Only after that is the conversation created or marked as changed and
 * the question handed to ChatAnswers, which supplies the message ids for the reply. The shape log
 * decides whether a conversation exists, and every lookup is made under the requesting user's id.
 */
#include "devserver/ChatAnswerRoutes.h"

#include "devserver/AdapterRoutes.h"
#include "devserver/ChatAnswers.h"
#include "devserver/ChatRoutes.h"
#include "devserver/Crypto.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <variant>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// Counted in bytes, so an id with non-ASCII characters reaches the limit sooner.
constexpr std::size_t longestChatId = 200;

// An identifier the client chose: not blank, not too long, without control characters or spaces.
bool isChatId(const std::string& id)
{
    // Taking the byte as unsigned matters: a signed char would make bytes from 0x80 up negative
    // and refuse them as control characters.
    return !id.empty() && id.size() <= longestChatId
        && std::ranges::none_of(id, [](unsigned char c) { return c <= 0x20 || c == 0x7f; });
}

// Holds what readChatStart has accepted. An empty optional means the member was missing or null;
// an empty string sent by the client stays an empty string.
struct ChatStart {
    std::string message;
    std::optional<std::string> conversationId;
    std::optional<std::string> transcriptId;
    std::optional<std::string> model;
    std::optional<std::string> command;
    std::optional<ordered_json> askSession;
    std::optional<std::string> draftAssetId;
    std::optional<std::string> platform;
};

// The body's optional text member; an error text when it is present but no text.
std::optional<std::string> optionalTextMember(const ordered_json& body, const char* key, std::optional<std::string>& into)
{
    // The return value is the error, so an empty result means success, whether or not a text was
    // found. Null counts as missing and leaves the target untouched.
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
    // A message of blanks alone is refused, but an accepted one is kept untrimmed.
    const auto message = body->find("message");
    if (message == body->end() || !message->is_string()
        || message->get<std::string>().find_first_not_of(" \t\r\n") == std::string::npos)
        return errorReply(400, "A message is required", "BAD_REQUEST");
    start.message = message->get<std::string>();
    // "notebookAccess" has its type checked like the others, and its value is then dropped here.
    std::optional<std::string> unused;
    for (const auto& [key, into] : std::initializer_list<std::pair<const char*, std::optional<std::string>*>>{
             {"conversationId", &start.conversationId}, {"transcriptId", &start.transcriptId}, {"model", &start.model},
             {"command", &start.command}, {"draftAssetId", &start.draftAssetId},
             {"notebookAccess", &unused}, {"platform", &start.platform}}) {
        if (auto error = optionalTextMember(*body, key, *into))
            return errorReply(400, *error, "BAD_REQUEST");
    }
    if (const auto askSession = body->find("askSession"); askSession != body->end() && !askSession->is_null()) {
        if (!askSession->is_object())
            return errorReply(400, "\"askSession\" must be an object", "BAD_REQUEST");
        start.askSession = *askSession;
    }
    // Only the ids get this stricter test; the model, the command and the other texts pass as any
    // string.
    if (start.conversationId && !isChatId(*start.conversationId))
        return errorReply(400, "Invalid conversationId", "BAD_REQUEST");
    if (start.transcriptId && !isChatId(*start.transcriptId))
        return errorReply(400, "Invalid transcriptId", "BAD_REQUEST");
    return start;
}

// The session report a chat start carries, applied as the chat's ask-session route applies one; the
// reply, or none when the report is malformed.
std::optional<ordered_json> reportAskSession(
    Store& store, const std::string& userId, const std::string& conversationId, const ordered_json& report)
{
    // The report is turned back into text because the shared function takes a request body.
    const std::optional<std::string> reply = applyChatAskReport(store, userId, conversationId, report.dump());
    if (!reply)
        return std::nullopt;
    return ordered_json::parse(*reply, nullptr, false);
}

// The command's skill as the skills route reports it to the compose box that sent the message (a
// document's when the message names a draft, else a chat's), or to the other surface when only that
// one offers it; none for a command no surface offers.
std::optional<ordered_json> commandSkill(
    const Router& router, const RouteRequest& request, const ChatStart& start, const std::string& conversationId)
{
    // Looked up at each request, so the skills route may be added to the router after these
    // routes. Without it, every command counts as unknown.
    const auto match = router.find("GET", "/api/private/mobile/chat/skills");
    if (!match)
        return std::nullopt;
    const std::string own = start.draftAssetId ? "document" : "chat";
    // The sender's own surface comes first, so when both offer the command its version wins. A
    // message without a draft asks "chat", then "document".
    for (const std::string& surface : {own, std::string(own == "chat" ? "document" : "chat")}) {
        httplib::Request http;
        http.method = "GET";
        // Any platform other than "iphone", a missing one included, is asked about as "mac".
        http.params = {{"surface", surface}, {"platform", start.platform == "iphone" ? "iphone" : "mac"}};
        if (surface == "chat")
            http.params.emplace("conversationId", conversationId);
        else if (start.draftAssetId)
            http.params.emplace("assetId", *start.draftAssetId);
        // Calls the handler directly, without a network round trip, and passes on the user who was
        // already signed in for this request.
        const Reply reply = match->route->handler(RouteRequest{http, match->params, request.userId});
        const auto skills = ordered_json::parse(reply.body, nullptr, false);
        // A surface that fails or answers in another form is skipped, so the other one still gets
        // its turn.
        if (reply.status != 200 || !skills.is_object() || !skills.contains("skills") || !skills["skills"].is_array())
            continue;
        for (const ordered_json& skill : skills["skills"]) {
            // The command is read without a test here, so callers must make sure that the start
            // has one.
            if (skill.is_object() && skill.value("command", "") == *start.command)
                return skill;
        }
    }
    return std::nullopt;
}

// One operation is enough: the query is narrowed to this id, and an empty result means that the
// user has no such conversation.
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
        // Only the changed columns are sent. A start without "transcriptId" therefore keeps the
        // one the conversation already has.
        ShapeLog::Row changes{{"id", conversationId}, {"updatedAt", now}};
        if (start.transcriptId)
            changes["transcriptId"] = start.transcriptId;
        shapes.update(userId, "Conversation", changes);
        return;
    }
    // The first line of the message becomes the name; without a line break, that is the whole
    // message.
    std::string name = start.message.substr(0, start.message.find('\n'));
    if (name.size() > 80) {
        std::size_t cut = 80;
        // Steps back over UTF-8 continuation bytes so that no character is split. If a three-byte
        // character fills bytes 79 to 81, byte 80 is a continuation and byte 79 is not, so the cut
        // is 79 and the whole character goes.
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
            --cut;
        name = name.substr(0, cut) + "\u2026";
    }
    const ShapeLog::Row row{{"id", conversationId}, {"name", name}, {"type", "chat"},
        {"transcriptId", start.transcriptId}, {"isFavorite", "false"}, {"createdAt", now}, {"updatedAt", now}};
    shapes.upsert(userId, "Conversation", row);
    // Done only for a new conversation; continuing one adds no further item.
    addAdapterItems(store, userId, "conversation", {row}, "name");
}

Reply postChat(const Router& router, Store& store, ShapeLog& shapes, ChatAnswers& answers, const RouteRequest& request)
{
    auto read = readChatStart(request);
    if (auto* refusal = std::get_if<Reply>(&read))
        return std::move(*refusal);
    const ChatStart& start = std::get<ChatStart>(read);
    // Fixed before the report and the skill lookup, since both need the id even when the
    // conversation is new.
    const std::string conversationId = start.conversationId.value_or(crypto::newId("conv-"));

    std::optional<ordered_json> askSession;
    // A malformed report ends the request here, before a conversation is created or an answer
    // started.
    if (start.askSession) {
        askSession = reportAskSession(store, request.userId, conversationId, *start.askSession);
        if (!askSession)
            return errorReply(400, "Invalid askSession", "BAD_REQUEST");
    }
    ChatAnswers::Question question{request.userId, conversationId, start.message, start.command, start.transcriptId,
        start.model, std::nullopt};
    if (start.command) {
        const auto skill = commandSkill(router, request, start, conversationId);
        if (!skill)
            return errorReply(400, "Unknown command \"" + *start.command + "\"", "BAD_REQUEST");
        // A skill without a "status" counts as not ready. The reply joins title and remedy, as in
        // "Title is not ready: remedy", or ends with a full stop when there is no remedy.
        if (skill->value("status", "") != "ready") {
            const std::string fix = skill->value("fix", "");
            return errorReply(409, skill->value("title", *start.command) + " is not ready" + (fix.empty() ? "." : ": " + fix),
                "skill_not_ready");
        }
        if (skill->contains("device") && (*skill)["device"].is_string())
            question.workerLabel = (*skill)["device"].get<std::string>();
    }
    // Comes after the last refusal, so a refused start creates no conversation, and before the
    // answer starts, so the conversation is already there for it.
    touchConversation(store, shapes, request.userId, start, conversationId, chatTimestamp(answers.now()));
    const ChatAnswers::Started started = answers.start(question);
    ordered_json reply{{"conversationId", conversationId}, {"messageId", started.answerMessageId},
        {"userMessageId", started.userMessageId}};
    if (askSession)
        reply["askSession"] = std::move(*askSession);
    return jsonReply(200, reply);
}

Reply stopChat(ShapeLog& shapes, ChatAnswers& answers, const RouteRequest& request)
{
    const std::string& conversationId = request.params.at("id");
    if (!isChatId(conversationId))
        return errorReply(400, "Invalid conversation id", "BAD_REQUEST");
    // Stopping is tried first. When nothing was running, the conversation's existence decides
    // between a 200 with "stopped" false and a 404.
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
    // The user's id goes along with the job id. No status gives a 404; otherwise it is passed on
    // unchanged.
    auto status = answers.pollJob(request.userId, jobId);
    if (!status)
        return notFound();
    return jsonReply(200, *status);
}

} // namespace

bool conversationExists(ShapeLog& shapes, const std::string& userId, const std::string& conversationId)
{
    return liveConversation(shapes, userId, conversationId).has_value();
}

// The handlers hold references, the router itself among them, so all four objects must live as
// long as requests are served.
void addChatAnswerRoutes(Router& router, Store& store, ShapeLog& shapes, ChatAnswers& answers)
{
    router.add("POST", "/api/private/chat", true, [&router, &store, &shapes, &answers](const RouteRequest& request) {
        return postChat(router, store, shapes, answers, request);
    });
    router.add("POST", "/api/private/mobile/chat/{id}/stop", true,
        [&shapes, &answers](const RouteRequest& request) { return stopChat(shapes, answers, request); });
    router.add("GET", "/api/private/mobile/chat/job/{jobId}", true,
        [&answers](const RouteRequest& request) { return chatJob(answers, request); });
}

} // namespace keldra::devserver
