/*
 * Holds one Linear account as read from the backend: a required id, an optional email and an
 * optional nested record of user and organization. Both levels have a JSON reader and neither has
 * a writer here.
 */
#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// One connected Linear account. Decoded strictly, like ProviderStatus.
struct LinearProviderStatus {
    struct LinearProviderData {
        std::optional<QString> userId;
        std::optional<QString> userEmail;
        std::optional<QString> organizationName;
    };

    QString id;
    std::optional<QString> email;
    std::optional<LinearProviderData> data;
};

void from_json(const json::Json& j, LinearProviderStatus::LinearProviderData& data);
void from_json(const json::Json& j, LinearProviderStatus& status);

} // namespace keldra
