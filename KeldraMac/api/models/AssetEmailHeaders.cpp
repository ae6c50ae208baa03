/*
 * Decodes a drafted e-mail's headers as optional texts; address lists are not split, and an absent
 * key leaves no value.
 */
#include "AssetEmailHeaders.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AssetEmailHeaders& headers)
{
    headers.subject = json::optional<QString>(j, "subject");
    headers.from = json::optional<QString>(j, "from");
    headers.to = json::optional<QString>(j, "to");
    headers.cc = json::optional<QString>(j, "cc");
    headers.bcc = json::optional<QString>(j, "bcc");
}

} // namespace keldra
