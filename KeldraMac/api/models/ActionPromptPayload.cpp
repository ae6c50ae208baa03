/*
 * Writes the prompt payload as a JSON object with three members, starting from an empty object
 * each time.
 */
#include "ActionPromptPayload.h"

#include "core/JsonCoder.h"

namespace keldra {

void to_json(json::Json& j, const ActionPromptPayload& payload)
{
    j = json::Json::object();
    json::put(j, "instruction", payload.instruction);
    json::put(j, "contextPoints", payload.contextPoints);
    json::put(j, "outputRequirements", payload.outputRequirements);
}

} // namespace keldra
