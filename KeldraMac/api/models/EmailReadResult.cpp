/*
 * Reads "state" first to choose the variant's alternative: "ok" takes the nested "detail", any
 * other word decodes the whole object as EmailUnavailable.
 */
#include "api/models/EmailReadResult.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, EmailReadResult& result)
{
    if (json::required<QString>(j, "state") == QLatin1String("ok"))
        result.value = json::required<EmailDetail>(j, "detail");
    else
        result.value = json::JsonCoder<EmailUnavailable>::decode(j);
}

} // namespace keldra
