#pragma once

#include "core/Error.h"

#include <optional>

namespace keldra {

// A generation stream that ended, or became unreadable, before it acknowledged the job.
class AssetGenerationError : public Error {
public:
    enum class Kind { endedBeforeAcknowledgment };

    // assetID: the asset a "started" event named, if one came.
    static AssetGenerationError endedBeforeAcknowledgment(std::optional<QString> assetID)
    {
        return AssetGenerationError(Kind::endedBeforeAcknowledgment, std::move(assetID));
    }

    Kind kind() const { return kind_; }
    const std::optional<QString>& assetID() const { return assetID_; }
    QString userMessage() const override;

private:
    AssetGenerationError(Kind kind, std::optional<QString> assetID) : kind_(kind), assetID_(std::move(assetID)) {}

    Kind kind_;
    std::optional<QString> assetID_;
};

} // namespace keldra
