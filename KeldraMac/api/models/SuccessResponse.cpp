#include "SuccessResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, SuccessResponse& reply)
{
    reply.success = json::required<bool>(j, "success");
}

} // namespace keldra
