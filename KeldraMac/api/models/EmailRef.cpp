/*
 * Writes and reads an email's reference under the same two keys, so a written reference reads back
 * equal; reading requires both ids.
 */
#include "api/models/EmailRef.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const EmailRef& ref)
{
    j = json::Json::object();
    json::put(j, "accountId", ref.accountId);
    json::put(j, "messageId", ref.messageId);
}

void from_json(const json::Json& j, EmailRef& ref)
{
    ref.accountId = json::required<QString>(j, "accountId");
    ref.messageId = json::required<QString>(j, "messageId");
}

} // namespace keldra
