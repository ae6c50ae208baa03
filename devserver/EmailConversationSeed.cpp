/*
 * Answers for the demo mailbox, giving whole threads as lists of message details and single
 * messages as read replies. The launch thread's replies are a table here, expanded into details on
 * request, while the other messages are taken from the email seed. seededRead joins the two
 * sources, and seededReadableDetail unwraps the detail from a read that succeeded. Apart from the
 * table, which is built once, nothing is kept between calls, so they may come in any order.
 */
#include "devserver/EmailConversationSeed.h"

#include "devserver/EmailSeed.h"

namespace keldra::devserver {

using nlohmann::ordered_json;

namespace {

constexpr const char* conversationAccount = "google";

struct SeededReply {
    const char* id;
    const char* from;
    const char* date;
    const char* body;
};

// Keep the entries in date order: seededConversation appends them as they stand and does not sort.
const std::vector<SeededReply>& launchReplies()
{
    static const std::vector<SeededReply> replies{
        {"em-demo-thread-1", "Dana Reyes <dana@example.com>", "2025-01-06 10:05:00.000",
            "Thanks Priya. Can we move the pricing review to Friday?\n\nDana"},
        {"em-demo-thread-2", "Priya Shah <priya@example.com>", "2025-01-06 10:40:00.000",
            "Friday works. I will send the *updated* slides tomorrow.\n\n> Can we move the pricing review to Friday?"},
        {"em-demo-thread-3", "Sam Ortiz <sam@example.com>", "2025-01-06 13:15:00.000",
            "The room is booked for Friday at 10. Notes: https://example.com/notes/friday"},
        {"em-demo-thread-4", "Dana Reyes <dana@example.com>", "2025-01-07 08:50:00.000",
            "Here are my comments on the budget slides:\n\n- Move the totals first\n- Drop the old chart\n\nDana"},
        {"em-demo-thread-5", "Priya Shah <priya@example.com>", "2025-01-07 09:20:00.000",
            "Done, thanks everyone. See you Friday."},
    };
    return replies;
}

// All replies share the thread id and subject, so just the sender, body and date vary.
ordered_json replyDetail(const SeededReply& reply)
{
    return seededEmailDetail(conversationAccount, reply.id, "gt-demo-format", reply.from,
        "Re: Launch notes for January", reply.body, reply.date);
}

// A message that is unknown and one whose state is not "ok" both give none, so callers cannot tell
// them apart.
std::optional<ordered_json> seededDetail(const std::string& messageId)
{
    const auto read = seededEmailRead(conversationAccount, messageId);
    if (!read || read->value("state", "") != "ok")
        return std::nullopt;
    return read->at("detail");
}

} // namespace

std::optional<std::vector<ordered_json>> seededConversation(const std::string& accountId,
    const std::string& gmailThreadId)
{
    if (accountId != conversationAccount)
        return std::nullopt;
    std::vector<ordered_json> messages;
    if (gmailThreadId == "gt-demo-format") {
        // Both results are dereferenced directly, so these two ids must stay in the email seed and
        // read as "ok". With the five replies the thread has seven messages.
        messages.push_back(*seededDetail("em-demo-format"));
        messages.push_back(*seededDetail("em-demo-plain"));
        for (const SeededReply& reply : launchReplies())
            messages.push_back(replyDetail(reply));
        return messages;
    }
    // These emails are matched by the thread id inside their own detail, so no second table of
    // thread ids has to be kept in step.
    for (const char* id : {"em-demo-long", "msg/with slash", "18c2f0a9b7d4e2a0"}) {
        auto detail = seededDetail(id);
        if (detail && detail->at("gmailThreadId") == gmailThreadId)
            return std::vector<ordered_json>{std::move(*detail)};
    }
    return std::nullopt;
}

std::optional<ordered_json> seededReplyRead(const std::string& accountId, const std::string& messageId)
{
    if (accountId != conversationAccount)
        return std::nullopt;
    for (const SeededReply& reply : launchReplies()) {
        if (messageId == reply.id)
            return ordered_json{{"state", "ok"}, {"detail", replyDetail(reply)}};
    }
    return std::nullopt;
}

bool isDisconnectedThread(const std::string& gmailThreadId)
{
    return gmailThreadId == "gt-demo-kept";
}

std::optional<ordered_json> seededRead(const std::string& accountId, const std::string& messageId)
{
    // The email seed has precedence; the replies are tried when it has no answer for the id.
    if (auto read = seededEmailRead(accountId, messageId))
        return read;
    return seededReplyRead(accountId, messageId);
}

std::optional<ordered_json> seededReadableDetail(const std::string& accountId, const std::string& messageId)
{
    const auto read = seededRead(accountId, messageId);
    if (!read || read->value("state", "") != "ok")
        return std::nullopt;
    return read->at("detail");
}

} // namespace keldra::devserver
