#pragma once

#include "AssetDraftOutcome.h"
#include "AssetDraftOutdated.h"

#include "core/JsonFwd.h"

#include <optional>

namespace keldra {

// The reply of a draft's archive: it must decode, though nothing reads it.
struct DraftChangeResponse {
    std::optional<AssetDraftOutcome> draftOutcome;
    std::optional<AssetDraftOutdated> outdated;
};

void from_json(const json::Json& j, DraftChangeResponse& response);

} // namespace keldra
