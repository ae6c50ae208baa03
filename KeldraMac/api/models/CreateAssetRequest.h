#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Body that creates an asset; answered with a CreateAssetResponse.
struct CreateAssetRequest {
    QString title;
    QString content;
    QString assetType;
    std::optional<QString> tags;
};

void to_json(json::Json& j, const CreateAssetRequest& request);

} // namespace keldra
