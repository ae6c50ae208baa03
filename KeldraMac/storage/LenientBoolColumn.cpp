#include "storage/LenientBoolColumn.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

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
    return boolValue(row.getColumn(*index));
}

bool boolValue(const SQLite::Column& value)
{
    if (value.isInteger())
        return value.getInt64() != 0;
    // -0.0 compares equal to 0.0; NaN compares unequal to everything and reads as true.
    if (value.isFloat())
        return value.getDouble() != 0.0;
    if (value.isText())
        return isTrueWord(QString::fromUtf8(value.getText(), value.getBytes()));
    return false;
}

} // namespace keldra::lenient_bool_column
