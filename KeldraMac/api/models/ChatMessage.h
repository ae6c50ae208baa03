#pragma once

#include "ConversationMessage.h"

#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// The plain form of one chat message, as the chat model shows it and the local model cache keeps it.
struct ChatMessage {
    enum class Sender { user, assistant };

    QString id;
    Sender sender = Sender::user;
    QString content;
    Timestamp date;

    bool operator==(const ChatMessage&) const = default;
};

size_t qHash(const ChatMessage& message, size_t seed = 0);

namespace chat_message_sender {
QString toRaw(ChatMessage::Sender sender);
std::optional<ChatMessage::Sender> fromRaw(const QString& raw);
} // namespace chat_message_sender

// Only the exact sender "user" is the user; any other text is the assistant.
ChatMessage chatMessage(const ConversationMessage& message);
// A message read back from the local cache: typed as a question or an answer, no payload.
ConversationMessage conversationMessage(const ChatMessage& message);

} // namespace keldra
