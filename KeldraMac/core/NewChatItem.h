#pragma once

#include <QString>

namespace keldra::new_chat_item {

// The item of a chat started on this computer before the backend knows it: "new-" and an upper-case
// UUID; the tab carries the chat's first message with it.
QString make();

} // namespace keldra::new_chat_item
