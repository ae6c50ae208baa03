/*
 * Reads a connected Linear account from JSON, with one reader for the account and one for its
 * nested data. Only the account's id is required; every field of the nested data may be missing.
 */
#include "LinearProviderStatus.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, LinearProviderStatus::LinearProviderData& data)
{
    data.userId = json::optional<QString>(j, "userId");
    data.userEmail = json::optional<QString>(j, "userEmail");
    data.organizationName = json::optional<QString>(j, "organizationName");
}

void from_json(const json::Json& j, LinearProviderStatus& status)
{
    status.id = json::required<QString>(j, "id");
    status.email = json::optional<QString>(j, "email");
    status.data = json::optional<LinearProviderStatus::LinearProviderData>(j, "data");
}

} // namespace keldra
