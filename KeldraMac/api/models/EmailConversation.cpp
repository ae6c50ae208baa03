/*
 * Decodes a page of a provider thread, or the reason there is none. The result decoder looks at
 * "state" first and then reads only the members belonging to that case. Each message is read as an
 * envelope plus its own fields.
 */
#include "api/models/EmailConversation.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailConversationMessage& message)
{
    // The cast selects the envelope's overload; without it this function would call itself without
    // end.
    from_json(j, static_cast<EmailEnvelope&>(message));
    message.body = json::optional<QString>(j, "body");
    message.bodyRevision = json::required<QString>(j, "bodyRevision");
    message.format = json::optional<EmailFormat>(j, "format");
    message.truncated = json::required<bool>(j, "truncated");
    message.attachments = json::required<std::vector<EmailAttachment>>(j, "attachments");
    message.isMatch = json::required<bool>(j, "isMatch");
}

void from_json(const json::Json& j, EmailConversation& conversation)
{
    conversation.accountId = json::required<QString>(j, "accountId");
    conversation.accountEmail = json::required<QString>(j, "accountEmail");
    conversation.gmailThreadId = json::required<QString>(j, "gmailThreadId");
    conversation.externalUrl = json::required<QString>(j, "externalUrl");
    conversation.messages = json::required<std::vector<EmailConversationMessage>>(j, "messages");
    conversation.matchingRef = json::optional<EmailRef>(j, "matchingRef");
    // Read from the reply rather than counted, since messages holds one page only.
    conversation.totalMessages = json::required<qint64>(j, "totalMessages");
    conversation.truncated = json::required<bool>(j, "truncated");
    conversation.nextCursor = json::optional<QString>(j, "nextCursor");
    conversation.previousCursor = json::optional<QString>(j, "previousCursor");
}

void from_json(const json::Json& j, EmailConversationResult& result)
{
    // Every state other than "ok" takes the second path, where reason and liveAccess are required.
    // A missing state fails the decode instead of counting as unavailable.
    if (json::required<QString>(j, "state") == QLatin1String("ok")) {
        result.value = json::required<EmailConversation>(j, "conversation");
        return;
    }
    EmailConversationUnavailable unavailable;
    unavailable.reason = json::required<QString>(j, "reason");
    unavailable.liveAccess = json::required<EmailLiveAccess>(j, "liveAccess");
    result.value = std::move(unavailable);
}

} // namespace keldra
