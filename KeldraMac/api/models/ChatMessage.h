#pragma once

#include "core/Timestamp.h"

#include <QString>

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

} // namespace keldra
