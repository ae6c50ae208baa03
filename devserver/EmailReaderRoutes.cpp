/*
 * Serves the reader's requests from seeded emails and from one set of flags held in memory.
 * addEmailReaderRoutes binds each path to a function that turns a RouteRequest into a Reply.
 * Conversations and highlights are worked out anew for each request from the seeds, while the
 * three flag routes share one EmailFlags. A malformed body or cursor gets a 400, but an email or
 * thread that is missing, stale or disconnected is a 200 whose state field says so.
 * conversationReply writes the cursors that pageStart reads back, so their format has to change in
 * both.
 */
#include "devserver/EmailReaderRoutes.h"

#include "devserver/EmailConversationSeed.h"
#include "devserver/EmailSeed.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

// pageStart rounds down to a multiple of this and conversationReply steps by it, so both must keep
// using the one value.
constexpr std::size_t conversationPageSize = 3;

// Flags set by each user, as "user|account|message".
struct EmailFlags {
    // flagReply holds this for its whole change and read of the set, so handlers running at once
    // never touch the set together.
    std::mutex mutex;
    std::set<std::string> flagged;
};

std::string flagKey(const RouteRequest& request)
{
    return request.userId + '|' + request.params.at("account") + '|' + request.params.at("message");
}

// One function serves the three flag routes: no change reads the flag, true sets it and false
// clears it. Setting or clearing twice is harmless because the flags are a set. Only clearing
// answers 204 without a body; reading and setting both report the flag as it now stands.
Reply flagReply(EmailFlags& flags, const RouteRequest& request, std::optional<bool> change)
{
    const std::string key = flagKey(request);
    std::lock_guard lock(flags.mutex);
    if (change && *change)
        flags.flagged.insert(key);
    else if (change)
        flags.flagged.erase(key);
    if (change && !*change)
        return Reply{204, "", "", {}, false, {}, {}};
    return jsonReply(200, ordered_json{{"flagged", flags.flagged.contains(key)}});
}

std::string lowerAscii(std::string text)
{
    // tolower needs a value in the unsigned char range, and UTF-8 bytes above 0x7F may be negative
    // as plain char. One byte gives one byte, so places in the lowered text are also places in the
    // original.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The first place of each word of the query in the body, in UTF-16 units.
ordered_json passagesOf(const std::string& body, const std::string& query)
{
    const std::string lowered = lowerAscii(body);
    ordered_json passages = ordered_json::array();
    std::istringstream words(lowerAscii(query));
    std::string word;
    while (words >> word) {
        const std::size_t at = lowered.find(word);
        if (at == std::string::npos)
            continue;
        // The quote is taken from the body in its own case. utf16RangeOf then looks for that exact
        // text, and it can find no earlier place, since an earlier one would have matched the
        // lowered word too. For the body "Hi Dana" and the query "dana", at is 3, the quote is
        // "Dana" and the range is 3 to 7.
        const std::string quote = body.substr(at, word.size());
        const auto [start, end] = utf16RangeOf(body, quote);
        passages.push_back({{"start", start}, {"end", end}, {"quote", quote}});
    }
    return passages;
}

Reply highlightsReply(const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !body->contains("ref") || !(*body)["ref"].is_object() || !body->value("bodyRevision", ordered_json()).is_string()
        || !body->value("query", ordered_json()).is_string())
        return errorReply(400, "Invalid request body", "invalid_request");
    const ordered_json& ref = (*body)["ref"];
    const auto detail = seededReadableDetail(ref.value("accountId", ""), ref.value("messageId", ""));
    if (!detail)
        return jsonReply(200, ordered_json{{"state", "not_found"}});
    const std::string revision = detail->at("bodyRevision");
    // Ranges only fit the body they were computed from, so a client holding another revision gets
    // the current one instead of highlights.
    if ((*body)["bodyRevision"] != revision)
        return jsonReply(200, ordered_json{{"state", "stale"}, {"bodyRevision", revision}});
    return jsonReply(200, ordered_json{{"state", "ok"}, {"bodyRevision", revision},
        {"highlights", passagesOf(detail->at("body"), (*body)["query"])}});
}

ordered_json conversationMessage(const ordered_json& detail, bool isMatch)
{
    ordered_json message;
    for (const char* key : {"ref", "gmailThreadId", "subject", "from", "to", "cc", "date", "body", "bodyRevision",
             "format", "truncated", "attachments"}) {
        if (detail.contains(key))
            message[key] = detail.at(key);
    }
    message["isMatch"] = isMatch;
    return message;
}

// Finds the index of the page's first message. A cursor wins over match; one that is malformed or
// past the end gives none, which the caller turns into a 400. Without a cursor the page holds the
// matching message, or starts at 0 when nothing matches.
std::optional<std::size_t> pageStart(const httplib::Request& http, const std::vector<ordered_json>& messages)
{
    if (http.has_param("cursor")) {
        const std::string cursor = http.get_param_value("cursor");
        if (cursor.size() < 2 || cursor[0] != 'p' || !std::all_of(cursor.begin() + 1, cursor.end(), ::isdigit))
            return std::nullopt;
        // At most six digits are read, which keeps stoul from overflowing on a long cursor.
        const std::size_t start = std::stoul(cursor.substr(1, 6));
        return start < messages.size() ? std::optional(start) : std::nullopt;
    }
    const std::string match = http.get_param_value("match");
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].at("ref").at("messageId") != match)
            continue;
        // The page around the email shows other messages too: the last one alone on its page
        // brings the ones before it.
        const std::size_t start = i - i % conversationPageSize;
        // With 4 messages and the match at index 3, start would be 3 with one message on the page,
        // so it becomes 4 - 3 = 1 and the page shows 1 to 3. With 5 messages and the match at 4,
        // start stays 3.
        return start + 1 == messages.size() && start > 0 ? i + 1 - std::min(i + 1, conversationPageSize) : start;
    }
    return 0;
}

Reply conversationReply(const RouteRequest& request)
{
    const std::string& accountId = request.params.at("account");
    const std::string& threadId = request.params.at("thread");
    if (isDisconnectedThread(threadId))
        return jsonReply(200, ordered_json{{"state", "unavailable"}, {"reason", "access"},
            {"liveAccess", {{"state", "disconnected"}, {"retryable", false}, {"reconnect", true}}}});
    const auto messages = seededConversation(accountId, threadId);
    if (!messages)
        return jsonReply(200, ordered_json{{"state", "unavailable"}, {"reason", "not_found"},
            {"liveAccess", {{"state", "connected"}}}});
    const auto start = pageStart(request.http, *messages);
    if (!start)
        return errorReply(400, "That page of the conversation is gone.", "invalid_cursor");
    // The mark depends on this parameter on each page, so a client that follows a cursor has to
    // send match again to see isMatch set.
    const std::string match = request.http.get_param_value("match");
    ordered_json page = ordered_json::array();
    const std::size_t end = std::min(messages->size(), *start + conversationPageSize);
    for (std::size_t i = *start; i < end; ++i)
        page.push_back(conversationMessage((*messages)[i], (*messages)[i].at("ref").at("messageId") == match));
    ordered_json conversation{{"accountId", accountId}, {"accountEmail", "demo@keldra.local"},
        {"gmailThreadId", threadId},
        {"externalUrl", "https://mail.google.com/mail/u/0/?authuser=demo@keldra.local#all/" + threadId},
        {"messages", std::move(page)}, {"totalMessages", messages->size()}, {"truncated", false}};
    if (end < messages->size())
        conversation["nextCursor"] = "p" + std::to_string(end);
    // A page moved back by pageStart may start below the page size: from start 1 the previous
    // cursor is "p0", whose page repeats messages 1 and 2.
    if (*start > 0)
        conversation["previousCursor"] = "p" + std::to_string(*start >= conversationPageSize ? *start - conversationPageSize : 0);
    return jsonReply(200, ordered_json{{"state", "ok"}, {"conversation", std::move(conversation)}});
}

} // namespace

void addEmailReaderRoutes(Router& router)
{
    const std::string root = "/api/private/mobile/emails/";
    router.add("GET", root + "capabilities", true, [](const RouteRequest&) {
        return jsonReply(200, ordered_json{{"native", true}, {"semantic", true}, {"interest", true}, {"highlights", true}});
    });
    router.add("POST", root + "highlights", true, highlightsReply);
    router.add("GET", root + "{account}/conversations/{thread}", true, conversationReply);
    // The three handlers hold the same object, which lives as long as any of them does.
    const auto flags = std::make_shared<EmailFlags>();
    router.add("GET", root + "{account}/{message}/flag", true,
        [flags](const RouteRequest& request) { return flagReply(*flags, request, std::nullopt); });
    router.add("PUT", root + "{account}/{message}/flag", true,
        [flags](const RouteRequest& request) { return flagReply(*flags, request, true); });
    router.add("DELETE", root + "{account}/{message}/flag", true,
        [flags](const RouteRequest& request) { return flagReply(*flags, request, false); });
}

} // namespace keldra::devserver
