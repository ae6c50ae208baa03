#pragma once

#include "APICapability.h"

#include "core/JsonFwd.h"

#include <vector>

namespace keldra {

// The actions the backend can start on a Thread, for the action sheet's catalogue.
struct CapabilityCatalogResponse {
    std::vector<APICapability> capabilities;

    bool operator==(const CapabilityCatalogResponse&) const = default;
};

// Never fails on the list: a missing or non-array "capabilities" gives none, an element that does
// not decode is skipped; both are reported as lenient-decoding lines.
void from_json(const json::Json& j, CapabilityCatalogResponse& response);

} // namespace keldra
