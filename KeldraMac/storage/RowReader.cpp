#include "RowReader.h"

#include "core/DecodingError.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QLocale>

#include <cmath>

namespace keldra {

namespace {

DecodingError mismatch(const char* column, const char* typeName)
{
    return DecodingError::typeMismatch(QString::fromUtf8(column), QString::fromLatin1(typeName));
}

QString readText(const SQLite::Column& value, const char* column)
{
    const int type = value.getType();
    if (type == SQLite::TEXT || type == SQLite::BLOB)
        return QString::fromUtf8(static_cast<const char*>(value.getBlob()), value.getBytes());
    if (type == SQLite::INTEGER)
        return QString::number(value.getInt64());
    if (type == SQLite::FLOAT)
        return QString::number(value.getDouble(), 'g', QLocale::FloatingPointShortest);
    throw mismatch(column, "String");
}

qint64 readInteger(const SQLite::Column& value, const char* column, const char* typeName)
{
    if (value.getType() == SQLite::INTEGER)
        return value.getInt64();
    if (value.getType() == SQLite::FLOAT) {
        const double number = value.getDouble();
        // 2^63 itself is out of range; anything below it converts exactly once integral.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(number) && number == std::trunc(number) && number >= -limit && number < limit)
            return static_cast<qint64>(number);
    }
    throw mismatch(column, typeName);
}

double readReal(const SQLite::Column& value, const char* column)
{
    if (value.getType() == SQLite::FLOAT || value.getType() == SQLite::INTEGER)
        return value.getDouble();
    throw mismatch(column, "Double");
}

} // namespace

std::optional<int> RowReader::indexOf(const char* column) const
{
    // The statement keeps a name map after its first lookup; a miss means a partial selection.
    try {
        return row_.getColumnIndex(column);
    } catch (const SQLite::Exception&) {
        return std::nullopt;
    }
}

std::optional<SQLite::Column> RowReader::valueOf(const char* column) const
{
    const auto index = indexOf(column);
    if (!index)
        return std::nullopt;
    SQLite::Column value = row_.getColumn(*index);
    if (value.isNull())
        return std::nullopt;
    return value;
}

SQLite::Column RowReader::requiredValue(const char* column, const char* typeName) const
{
    const auto index = indexOf(column);
    const auto name = [column] { return QString::fromUtf8(column); };
    if (!index)
        throw DecodingError::keyNotFound(name(), name());
    SQLite::Column value = row_.getColumn(*index);
    if (value.isNull()) {
        throw DecodingError(DecodingError::Kind::valueNotFound, name(),
                            QStringLiteral("Expected %1 value but found null instead.").arg(QString::fromLatin1(typeName)));
    }
    return value;
}

QString RowReader::text(const char* column) const
{
    return readText(requiredValue(column, "String"), column);
}

qint64 RowReader::integer(const char* column) const
{
    return readInteger(requiredValue(column, "Int64"), column, "Int64");
}

bool RowReader::flag(const char* column) const
{
    return readInteger(requiredValue(column, "Bool"), column, "Bool") != 0;
}

std::optional<QString> RowReader::optionalText(const char* column) const
{
    const auto value = valueOf(column);
    if (!value)
        return std::nullopt;
    return readText(*value, column);
}

std::optional<double> RowReader::optionalReal(const char* column) const
{
    const auto value = valueOf(column);
    if (!value)
        return std::nullopt;
    return readReal(*value, column);
}

} // namespace keldra
