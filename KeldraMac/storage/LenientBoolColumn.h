#pragma once

#include <QString>

struct sqlite3_value;

namespace SQLite {
class Statement;
}

namespace keldra::lenient_bool_column {

// A column of the statement's current row read as a flag, whichever way a true value was stored:
// a non-zero integer or real (NaN included), or one of the texts "t", "true", "1", "y", "yes" in
// any letter case. Blobs, NULL, any other text and a column the selection lacks read as false.
bool boolValue(const QString& column, SQLite::Statement& row);
// The same for a value of a statement's current row (sqlite3_column_value).
bool boolValue(sqlite3_value* value);

} // namespace keldra::lenient_bool_column
