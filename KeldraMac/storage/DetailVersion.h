#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// The fingerprint of a row's detail columns, compared with the server's `detailVersion` to tell
// whether the device holds that version of the detail. It must match the value the server computes,
// so every step of the canonical text is fixed.
//
// A row is a JSON object from column name to value (text, number, boolean or null); a column missing
// from the object is absent, which is not the same as NULL.

// The fingerprint, or none when the table has no detail columns.
std::optional<QString> localDetailVersion(const QString& table, const json::Json& row);

// True when the server names a version and the row's detail is missing or is another version.
bool detailIsStale(const QString& table, const std::optional<QString>& detailVersion, const json::Json& row);

// The canonical text of one value: no spaces, object keys sorted, integral numbers without a
// fraction, strings as the JSON writer writes them with "/" escaped.
QString canonicalJSON(const json::Json& value);

// A 31-multiplier hash over the UTF-16 units, made non-negative, in lower-case base 36.
QString versionHash(const QString& text);

} // namespace keldra
