#pragma once

#include <QString>

namespace keldra {

// What the user does with a message that arrived on a Thread; written as the last path segment.
enum class IncomingMessageAction { seen, dismiss, restore };

namespace incoming_message_action {
QString toRaw(IncomingMessageAction action);
} // namespace incoming_message_action

} // namespace keldra
