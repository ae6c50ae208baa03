#include "core/NewChatItem.h"

#include <QUuid>

namespace keldra::new_chat_item {

namespace {

const QString prefix = QStringLiteral("new-");

} // namespace

QString make()
{
    return prefix + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

bool isNewChat(const QString& itemId)
{
    return itemId.startsWith(prefix);
}

} // namespace keldra::new_chat_item
