#include "OAuthTokenResponse.h"

#include "core/JsonCoder.h"

namespace keldra {

void from_json(const json::Json& j, OAuthTokenResponse& response)
{
    response.idToken = json::optional<QString>(j, "id_token");
    response.accessToken = json::optional<QString>(j, "access_token");
    response.refreshToken = json::optional<QString>(j, "refresh_token");
    response.expiresIn = json::optional<qint64>(j, "expires_in");
}

} // namespace keldra
