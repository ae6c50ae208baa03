/*
 * Reads the seen mark's reply, keeping its time as undecoded text.
 */
#include "api/models/WorkSeenAnswer.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, WorkSeenAnswer& answer)
{
    answer.seenAt = json::optional<QString>(j, "seenAt");
}

} // namespace keldra
