/*
 * Writes the empty start-again body and judges the reply by its shape alone, so an array, a string
 * or null throws.
 */
#include "api/models/StartAgainBody.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const StartAgainBody&)
{
    j = json::Json::object();
}

void from_json(const json::Json& j, StartAgainAnswer&)
{
    if (!j.is_object())
        throw DecodingError::typeMismatch({}, QStringLiteral("Dictionary"));
}

} // namespace keldra
