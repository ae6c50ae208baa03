#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// Where a draft was saved as a Gmail draft. Timestamps are kept as the backend's text.
struct AssetGmailDraft {
    QString draftId;
    std::optional<bool> threaded;
    std::optional<QString> url;
    std::optional<QString> savedAt;
    std::optional<QString> editedInGmailAt;

    bool operator==(const AssetGmailDraft&) const = default;
};

void from_json(const json::Json& j, AssetGmailDraft& draft);

} // namespace keldra
