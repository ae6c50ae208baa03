#pragma once

#include "core/JsonFwd.h"

#include <QString>
#include <QUrl>

#include <optional>

namespace keldra {

// A draft saved into Gmail: every member is required.
struct GmailDraftSaved {
    QString draftId;
    // Placed in the conversation it answers.
    bool threaded = false;
    // An existing Gmail draft was updated rather than a new one made.
    bool updated = false;
    QString providerId;
    // Opens the draft in Gmail's web client.
    QString url;

    // The draft's address to open: only an http or https address, none for anything else.
    std::optional<QUrl> webAddress() const;

    bool operator==(const GmailDraftSaved&) const = default;
};

void from_json(const json::Json& j, GmailDraftSaved& saved);

} // namespace keldra
