/*
 * Converts between the chat model's message and the conversation record, whose sender is text. The
 * way back derives the message type from the sender alone, so a round trip keeps id, content and
 * date but not another type or a payload.
 */
#include "ChatMessage.h"

#include <QHashFunctions>

namespace keldra {

size_t qHash(const ChatMessage& message, size_t seed)
{
    // Covers the same four fields as the defaulted equality, so equal messages hash alike; the
    // date enters as its tick count.
    return qHashMulti(seed, message.id, int(message.sender), message.content,
        qint64(message.date.time_since_epoch().count()));
}

namespace chat_message_sender {

QString toRaw(ChatMessage::Sender sender)
{
    return sender == ChatMessage::Sender::user ? QStringLiteral("user") : QStringLiteral("assistant");
}

std::optional<ChatMessage::Sender> fromRaw(const QString& raw)
{
    // Matching through toRaw keeps one spelling for both directions; a new sender must also be
    // added to this list.
    for (auto sender : {ChatMessage::Sender::user, ChatMessage::Sender::assistant}) {
        if (raw == toRaw(sender))
            return sender;
    }
    return std::nullopt;
}

} // namespace chat_message_sender

ChatMessage chatMessage(const ConversationMessage& message)
{
    // Unlike fromRaw this cannot fail: "system" or "User" becomes the assistant.
    const auto sender = message.sender == QLatin1String("user") ? ChatMessage::Sender::user : ChatMessage::Sender::assistant;
    return ChatMessage{message.id, sender, message.content, message.date};
}

ConversationMessage conversationMessage(const ChatMessage& message)
{
    const bool fromUser = message.sender == ChatMessage::Sender::user;
    return ConversationMessage{message.id, fromUser ? QStringLiteral("agentQuery") : QStringLiteral("agentResponse"),
        chat_message_sender::toRaw(message.sender), message.content, std::nullopt, message.date};
}

} // namespace keldra
