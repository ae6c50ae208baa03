#pragma once

#include "core/JsonFwd.h"
#include "core/Timestamp.h"

#include <QString>

namespace keldra {

// The asset the backend created. Strict: every member is required.
struct CreateAssetResponse {
    QString id;
    QString title;
    QString assetType;
    Timestamp createdAt;
};

void from_json(const json::Json& j, CreateAssetResponse& response);

} // namespace keldra
