#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// How a draft was sent. Timestamps are kept as the backend's text.
struct AssetDraftSent {
    std::optional<QString> gmailMessageId;
    std::optional<QString> gmailThreadId;
    std::optional<QString> sentAt;
    std::optional<bool> editedInGmail;
    std::optional<QString> body;

    bool operator==(const AssetDraftSent&) const = default;
};

void from_json(const json::Json& j, AssetDraftSent& sent);

// What became of a draft.
struct AssetDraftOutcome {
    std::optional<QString> state;
    std::optional<QString> at;
    std::optional<QString> by;
    std::optional<AssetDraftSent> sent;

    bool operator==(const AssetDraftOutcome&) const = default;
};

void from_json(const json::Json& j, AssetDraftOutcome& outcome);

} // namespace keldra
