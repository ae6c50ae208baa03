/*
 * Decodes a matched e-mail and chooses the name shown for it. The two enumerations turn into
 * strings through toRaw, and fromRaw searches by comparing against toRaw, so each spelling exists
 * in one place. Their from_json overloads throw on an unlisted string, and the reader of the whole
 * message decides whether that is fatal or absorbed.
 */
#include "APIThreadIncomingMessage.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {

// Shared by both enumerations: decodes a string, then lets fromRaw look it up, and throws when the
// lookup is empty.
template <class E, class FromRaw>
E decodeRaw(const json::Json& j, FromRaw fromRaw)
{
    if (auto value = fromRaw(json::JsonCoder<QString>::decode(j)))
        return *value;
    throw DecodingError::dataCorrupted({}, QStringLiteral("Cannot initialize %1 from invalid String value").arg(typeName<E>()));
}

QString trimmedOrEmpty(const std::optional<QString>& text)
{
    return text ? text->trimmed() : QString();
}

} // namespace

namespace api_thread_incoming_message_match_kind {

QString toRaw(APIThreadIncomingMessage::MatchKind kind)
{
    // Any kind but thread becomes "reply", so a further enumerator needs its own case here and a
    // place in the fromRaw list.
    return kind == APIThreadIncomingMessage::MatchKind::thread ? QStringLiteral("thread") : QStringLiteral("reply");
}

std::optional<APIThreadIncomingMessage::MatchKind> fromRaw(const QString& raw)
{
    for (auto kind : {APIThreadIncomingMessage::MatchKind::thread, APIThreadIncomingMessage::MatchKind::reply}) {
        if (raw == toRaw(kind))
            return kind;
    }
    return std::nullopt;
}

} // namespace api_thread_incoming_message_match_kind

namespace api_thread_incoming_message_state {

QString toRaw(APIThreadIncomingMessage::State state)
{
    return state == APIThreadIncomingMessage::State::new_ ? QStringLiteral("new") : QStringLiteral("seen");
}

std::optional<APIThreadIncomingMessage::State> fromRaw(const QString& raw)
{
    for (auto state : {APIThreadIncomingMessage::State::new_, APIThreadIncomingMessage::State::seen}) {
        if (raw == toRaw(state))
            return state;
    }
    return std::nullopt;
}

} // namespace api_thread_incoming_message_state

// Falls through in order, and a name of only spaces counts as missing, so such a received message
// shows its address.
QString APIThreadIncomingMessage::senderLabel() const
{
    if (isSent)
        return QStringLiteral("You replied");
    if (const QString name = trimmedOrEmpty(fromName); !name.isEmpty())
        return name;
    if (const QString address = trimmedOrEmpty(fromAddress); !address.isEmpty())
        return address;
    return QStringLiteral("Someone");
}

void from_json(const json::Json& j, APIThreadIncomingMessage::MatchKind& kind)
{
    kind = decodeRaw<APIThreadIncomingMessage::MatchKind>(j, api_thread_incoming_message_match_kind::fromRaw);
}

void from_json(const json::Json& j, APIThreadIncomingMessage::State& state)
{
    state = decodeRaw<APIThreadIncomingMessage::State>(j, api_thread_incoming_message_state::fromRaw);
}

void from_json(const json::Json& j, APIThreadIncomingMessage& message)
{
    using Message = APIThreadIncomingMessage;
    message.id = json::required<QString>(j, "id");
    message.matchKind = json::required<Message::MatchKind>(j, "matchKind");
    // An absent direction compares unequal to "sent", so the message counts as received.
    message.isSent = SafeDecode::tolerant<QString>(j, "direction") == QStringLiteral("sent");
    // An unlisted state such as "archived" throws inside decodeRaw, is absorbed by tolerant and
    // ends as new_; an unlisted matchKind above fails the message.
    message.state = SafeDecode::tolerant<Message::State>(j, "state").value_or(Message::State::new_);
    message.fromName = SafeDecode::tolerant<QString>(j, "fromName");
    message.fromAddress = SafeDecode::tolerant<QString>(j, "fromAddress");
    message.subject = SafeDecode::tolerant<QString>(j, "subject");
    message.snippet = SafeDecode::tolerant<QString>(j, "snippet");
    message.sentAt = SafeDecode::tolerant<Timestamp>(j, "sentAt");
    message.gmailMessageId = SafeDecode::tolerant<QString>(j, "gmailMessageId").value_or(QString());
    message.gmailThreadId = json::required<QString>(j, "gmailThreadId");
    message.providerId = SafeDecode::tolerant<QString>(j, "providerId");
    message.accountEmail = SafeDecode::tolerant<QString>(j, "accountEmail");
}

} // namespace keldra
