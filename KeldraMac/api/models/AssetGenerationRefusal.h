/*
 * Carries a refused or failed generation as an error value with a message and, where known, a code
 * and an asset id. AssetGenerationEvent holds one in its Failed case and needs the equality
 * defined here for its own defaulted comparison.
 */
#pragma once

#include "core/Error.h"

#include <optional>

namespace keldra {

// The backend refused or failed a generation. Its sentence is the backend's message, unchanged.
class AssetGenerationRefusal : public Error {
public:
    AssetGenerationRefusal(QString message, std::optional<QString> code, std::optional<QString> assetID)
        : message_(std::move(message)), code_(std::move(code)), assetID_(std::move(assetID))
    {
    }

    const QString& message() const { return message_; }
    const std::optional<QString>& code() const { return code_; }
    const std::optional<QString>& assetID() const { return assetID_; }
    QString userMessage() const override { return message_; }

    // Compares these three members and leaves the Error base out; a member added later must be
    // added here too.
    bool operator==(const AssetGenerationRefusal& other) const
    {
        return message_ == other.message_ && code_ == other.code_ && assetID_ == other.assetID_;
    }

private:
    QString message_;
    std::optional<QString> code_;
    std::optional<QString> assetID_;
};

} // namespace keldra
