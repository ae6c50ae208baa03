/*
 * Reads the success flag, a required member, from the reply.
 */
#include "AdapterSuccessResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, AdapterSuccessResponse& response)
{
    response.success = json::required<bool>(j, "success");
}

} // namespace keldra
