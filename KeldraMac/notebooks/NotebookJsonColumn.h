#pragma once

#include "core/JsonFwd.h"

#include <QString>

#include <optional>

namespace keldra {

// A JSON text column of the notebook tables; NULL or text that does not parse gives a discarded
// value, which is none of object, array, string or number.
json::Json notebookJsonColumn(const std::optional<QString>& text);

// A JSON number as a whole count, its fraction dropped; NaN, infinities and numbers out of range
// give none.
std::optional<qint64> wholeNumber(const json::Json& value);

} // namespace keldra
