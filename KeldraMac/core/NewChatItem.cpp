/*
 * Joins the prefix to a newly created UUID, so each call gives another item.
 */
#include "core/NewChatItem.h"

#include <QUuid>

namespace keldra::new_chat_item {

QString make()
{
    return QStringLiteral("new-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

} // namespace keldra::new_chat_item
