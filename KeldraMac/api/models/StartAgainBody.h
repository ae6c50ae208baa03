#pragma once

#include "core/JsonFwd.h"

namespace keldra {

// Asks the backend to start a notebook's build again; sent as an empty JSON object.
struct StartAgainBody {};

// The reply to a start-again request: any JSON object, its members unread.
struct StartAgainAnswer {};

void to_json(json::Json& j, const StartAgainBody& body);
// Throws a decoding error unless the reply is an object.
void from_json(const json::Json& j, StartAgainAnswer& answer);

} // namespace keldra
