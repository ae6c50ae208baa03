#include "api/models/EmailReadResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailDetail& detail)
{
    detail.body = json::required<QString>(j, "body");
}

void from_json(const json::Json& j, EmailUnavailable& unavailable)
{
    unavailable.reason = json::required<QString>(j, "reason");
}

void from_json(const json::Json& j, EmailReadResult& result)
{
    if (json::required<QString>(j, "state") == QStringLiteral("ok"))
        result.value = json::required<EmailDetail>(j, "detail");
    else
        result.value = json::JsonCoder<EmailUnavailable>::decode(j);
}

} // namespace keldra
