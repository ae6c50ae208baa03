#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

#include <optional>

namespace keldra {

// A new e-mail, received or sent by the user, that the backend matched to a Thread. Only "id",
// "matchKind" and "gmailThreadId" are essential; everything else falls back silently.
struct APIThreadIncomingMessage {
    enum class MatchKind { thread, reply };
    enum class State { new_, seen };

    QString id;
    MatchKind matchKind = MatchKind::thread;
    bool isSent = false;
    State state = State::new_; // the one field that may change after decoding
    std::optional<QString> fromName;
    std::optional<QString> fromAddress;
    std::optional<QString> subject;
    std::optional<QString> snippet;
    std::optional<Timestamp> sentAt;
    QString gmailMessageId;
    QString gmailThreadId;
    std::optional<QString> providerId;
    std::optional<QString> accountEmail;

    // The head of a new-e-mail row: "You replied", the sender's name, the address, or "Someone".
    QString senderLabel() const;

    bool operator==(const APIThreadIncomingMessage&) const = default;
};

namespace api_thread_incoming_message_match_kind {
QString toRaw(APIThreadIncomingMessage::MatchKind kind);
std::optional<APIThreadIncomingMessage::MatchKind> fromRaw(const QString& raw);
} // namespace api_thread_incoming_message_match_kind

namespace api_thread_incoming_message_state {
QString toRaw(APIThreadIncomingMessage::State state);
std::optional<APIThreadIncomingMessage::State> fromRaw(const QString& raw);
} // namespace api_thread_incoming_message_state

// Each enumeration decodes from a string equal to one of its raw values; anything else fails.
void from_json(const json::Json& j, APIThreadIncomingMessage::MatchKind& kind);
void from_json(const json::Json& j, APIThreadIncomingMessage::State& state);
void from_json(const json::Json& j, APIThreadIncomingMessage& message);

} // namespace keldra
