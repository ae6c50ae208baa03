/*
 * Decodes one chat message, keeping type and sender as free text so that kinds unknown to the
 * client still pass.
 */
#include "ConversationMessage.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, ConversationMessage& message)
{
    message.id = json::required<QString>(j, "id");
    message.type = json::required<QString>(j, "type");
    message.sender = json::required<QString>(j, "sender");
    message.content = json::required<QString>(j, "content");
    // A message without this key decodes with no data.
    message.data = json::optional<ResponseData>(j, "data");
    message.date = json::required<Timestamp>(j, "date");
}

} // namespace keldra
