#pragma once

#include "api/APIClient.h"
#include "api/models/UserSettingsResponse.h"

#include <QCoroTask>

#include <optional>

namespace keldra {

// The user's settings at "/api/private/mobile/settings": one read, and one change per setting,
// each answered with the whole record as the backend stored it.
class SettingsEndpoints {
public:
    explicit SettingsEndpoints(APIClient client) : client_(std::move(client)) {}

    QCoro::Task<UserSettingsResponse> userSettings() const;
    QCoro::Task<UserSettingsResponse> setGmailDraftSync(bool on) const;
    QCoro::Task<UserSettingsResponse> setInboxDepth(qint64 depth) const;
    QCoro::Task<UserSettingsResponse> setNotebookAgentBudget(double usd, double minutes) const;
    // Sends only the members given.
    QCoro::Task<UserSettingsResponse> updateCalendarSettings(std::optional<bool> autoLink,
                                                             std::optional<bool> otherEvents) const;

private:
    APIClient client_;
};

} // namespace keldra
