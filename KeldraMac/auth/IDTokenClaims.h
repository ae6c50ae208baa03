#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The payload of an ID token (a JWT): its second base64url part parsed as a JSON object. The
// signature and expiry are not checked; the token comes straight from the token endpoint. None
// when the token has fewer than two parts or the payload is not a JSON object.
std::optional<json::Json> idTokenPayload(const QString& idToken);
// A claim of the payload when it is text; any other type counts as absent.
std::optional<QString> idTokenClaim(const QString& idToken, const char* claim);

} // namespace keldra
