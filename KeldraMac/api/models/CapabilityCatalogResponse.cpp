/*
 * Decodes the capability list element by element, passing the owner name along for the reports.
 */
#include "CapabilityCatalogResponse.h"

#include "api/models/SafeDecode.h"

namespace keldra {

namespace {
constexpr char owner[] = "CapabilityCatalogResponse";
} // namespace

void from_json(const json::Json& j, CapabilityCatalogResponse& response)
{
    response.capabilities = SafeDecode::lossyArray<APICapability>(j, "capabilities", owner);
}

} // namespace keldra
