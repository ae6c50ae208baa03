#pragma once

#include <QString>

namespace keldra::new_chat_item {

// The item of a chat started on this computer before the backend knows it: "new-" and an upper-case
// UUID. A home tab on such an item without a first message is the page a chat starts from; a home
// tab without any item lands on the digest or a Thread instead.
QString make();
bool isNewChat(const QString& itemId);

} // namespace keldra::new_chat_item
