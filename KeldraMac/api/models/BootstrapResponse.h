#pragma once

#include "RecentItem.h"
#include "core/JsonFwd.h"

#include <QString>

#include <optional>
#include <vector>

namespace keldra {

// The reply of the bootstrap request. Fails only when the profile is missing or unreadable;
// everything else degrades to an empty list or an absent value with a report.
struct BootstrapResponse {
    // The signed-in user. Strict: a missing id or any mistyped value fails it.
    struct Profile {
        QString id;
        std::optional<QString> firstName;
        std::optional<QString> lastName;
        std::optional<QString> email;
        std::optional<QString> picture;

        bool operator==(const Profile&) const = default;
    };

    // Carries nothing yet: any value is accepted and none is read.
    struct AppConfig {
        bool operator==(const AppConfig&) const = default;
    };

    Profile profile;
    std::vector<RecentItem> recents;
    std::optional<qint64> threadCount;
    AppConfig config;
    std::optional<QString> appMinVersion;
};

void from_json(const json::Json& j, BootstrapResponse::Profile& profile);
void from_json(const json::Json& j, BootstrapResponse::AppConfig& config);
void from_json(const json::Json& j, BootstrapResponse& response);

} // namespace keldra
