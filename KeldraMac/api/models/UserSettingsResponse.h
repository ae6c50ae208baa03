#pragma once

#include "NotebookAgentBudget.h"
#include "core/JsonFwd.h"

#include <QtGlobal>

namespace keldra {

// The user's settings as the backend keeps them. Only the two Gmail draft Booleans are required;
// every other member that is missing, null or of another type reads as its default.
struct UserSettingsResponse {
    static constexpr qint64 defaultInboxDepth = 1000;

    // "Sync drafts to Gmail", and whether the backend offers it to this user.
    bool gmailDraftSync = false;
    bool gmailDraftSyncAvailable = false;
    // How many of the newest emails are indexed for search.
    qint64 inboxDepth = defaultInboxDepth;
    bool calendarAutoLink = true;
    bool calendarOtherEvents = true;
    NotebookAgentBudget notebookAgentBudget;

    bool operator==(const UserSettingsResponse&) const = default;
};

void from_json(const json::Json& j, UserSettingsResponse& settings);

} // namespace keldra
