/*
 * Writes the generation context as an object, with expectedReading nested through
 * CodebaseReadingPayload's own encoder, null branch included.
 */
#include "CodebaseGenerationContext.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const CodebaseGenerationContext& context)
{
    j = json::Json::object();
    json::put(j, "workerId", context.workerId);
    json::put(j, "expectedReading", context.expectedReading);
    json::put(j, "missionRevision", context.missionRevision);
}

} // namespace keldra
