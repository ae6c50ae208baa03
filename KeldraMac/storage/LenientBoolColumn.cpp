/*
 * Reads a SQLite column as a flag according to the type of the stored value. One overload finds
 * the column by name and hands its value to the other, which decides by type. A column not found,
 * or a statement with no current row, gives false before any value is fetched.
 */
#include "storage/LenientBoolColumn.h"

#include "storage/StatementHandle.h"

#include <SQLiteCpp/Statement.h>

#include <sqlite3.h>

#include <array>
#include <optional>

namespace keldra::lenient_bool_column {

namespace {

// The last column of the name wins where the selection repeats it, as in the row records.
std::optional<int> columnIndex(const QString& column, SQLite::Statement& row)
{
    const QByteArray name = column.toUtf8();
    std::optional<int> found;
    for (int index = 0; index < row.getColumnCount(); ++index) {
        if (name == row.getColumnName(index))
            found = index;
    }
    return found;
}

bool isTrueWord(const QString& text)
{
    static const std::array<QString, 5> words = {QStringLiteral("t"), QStringLiteral("true"), QStringLiteral("1"),
                                                 QStringLiteral("y"), QStringLiteral("yes")};
    // Only letter case is forgiven: "YES" matches, while " yes" with its space does not, nor does
    // the text "2", although the integer 2 is true.
    const QString lowered = text.toLower();
    for (const QString& word : words) {
        if (lowered == word)
            return true;
    }
    return false;
}

} // namespace

bool boolValue(const QString& column, SQLite::Statement& row)
{
    const std::optional<int> index = columnIndex(column, row);
    if (!index || !row.hasRow())
        return false;
    return boolValue(sqlite3_column_value(statementHandle(row), *index));
}

bool boolValue(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        // Compared at full width: cut to 32 bits, 4294967296 would become 0 and read as false.
        return sqlite3_value_int64(value) != 0;
    case SQLITE_FLOAT:
        // -0.0 compares equal to 0.0; NaN compares unequal to everything and reads as true.
        return sqlite3_value_double(value) != 0.0;
    case SQLITE_TEXT: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
        return isTrueWord(QString::fromUtf8(text, sqlite3_value_bytes(value)));
    }
    default:
        return false;
    }
}

} // namespace keldra::lenient_bool_column
