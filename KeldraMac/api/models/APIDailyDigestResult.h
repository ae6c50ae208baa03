#pragma once

#include "api/models/APIDailyDigest.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The answer of the digest request: no digest when the backend has none for the day asked, with
// its word on why.
struct APIDailyDigestResult {
    std::optional<APIDailyDigest> digest;
    std::optional<QString> reason;
};

void from_json(const json::Json& j, APIDailyDigestResult& result);

} // namespace keldra
