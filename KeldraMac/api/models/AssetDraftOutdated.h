#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The backend's word that the conversation moved on after a draft was written.
struct AssetDraftOutdated {
    // "own_reply" when the user replied; anything else names another sender.
    std::optional<QString> kind;
    std::optional<QString> gmailMessageId;
    std::optional<QString> sentAt;
    std::optional<QString> fromName;
    std::optional<QString> snippet;
    std::optional<QString> dismissedAt;

    // The sentence shown on the outdated draft; never empty.
    QString noticeText() const;

    bool operator==(const AssetDraftOutdated&) const = default;
};

void from_json(const json::Json& j, AssetDraftOutdated& outdated);

} // namespace keldra
