/*
 * Gives the path text of each message action; restore leaves the switch and shares the final
 * return, which keeps every path returning a value.
 */
#include "IncomingMessageAction.h"

namespace keldra::incoming_message_action {

QString toRaw(IncomingMessageAction action)
{
    switch (action) {
    case IncomingMessageAction::seen:
        return QStringLiteral("seen");
    case IncomingMessageAction::dismiss:
        return QStringLiteral("dismiss");
    case IncomingMessageAction::restore:
        break;
    }
    return QStringLiteral("restore");
}

} // namespace keldra::incoming_message_action
