#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <string_view>

namespace keldra {

// The one lenient reader of timestamps from the backend's JSON, the synced tables and the local
// database's own rows. Tries six fixed forms in order (space- or "T"-separated, with or without a
// fraction, with or without a zone; no zone means UTC), then the internet date-time form on the text
// as given. Never depends on the user's locale or time zone; never throws, never logs.
std::optional<Timestamp> parseServerDate(const QString& text);
// The same for UTF-8 text as a database row holds it; the fixed forms are read without making a
// string.
std::optional<Timestamp> parseServerDate(std::string_view utf8);

// Cuts or pads the digits after the first "." to exactly three, dropping (not rounding) the rest.
// Returns the text unchanged when there is no "." or no digits follow it.
QString normalizeFractionalSeconds(const QString& text);

} // namespace keldra
