#include "TTSStatusResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, TTSStatusResponse& response)
{
    response.status = json::required<QString>(j, "status");
    response.url = json::optional<QString>(j, "url");
    response.workflowId = json::optional<QString>(j, "workflowId");
}

} // namespace keldra
