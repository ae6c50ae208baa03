#include "RowReader.h"

#include "core/DecodingError.h"
#include "core/ServerDate.h"
#include "storage/StatementHandle.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QLocale>

#include <sqlite3.h>

#include <cmath>
#include <cstring>

namespace keldra {

namespace {

// Texts up to this size are kept to share with the next row: statuses, sections, identifiers of a
// few owners. Longer ones are rarely repeated and would cost a copy per row.
constexpr int sharedTextLimit = 64;
// After this many rows without a repeat a column keeps only every this many rows' text.
constexpr int keptMissLimit = 16;
// The distinct texts a column shares at most: enough for the owners of a large table's rows.
constexpr std::size_t sharedTextCount = 4096;

// A value's stored bytes with no text made: the bytes first, then their length, as SQLite asks.
std::string_view storedBytes(sqlite3_value* value)
{
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    return std::string_view(bytes, std::size_t(sqlite3_value_bytes(value)));
}

DecodingError mismatch(const char* column, const char* typeName)
{
    return DecodingError::typeMismatch(QString::fromUtf8(column), QString::fromLatin1(typeName));
}

qint64 readInteger(sqlite3_value* value, int type, const char* column, const char* typeName)
{
    if (type == SQLITE_INTEGER)
        return sqlite3_value_int64(value);
    if (type == SQLITE_FLOAT) {
        const double number = sqlite3_value_double(value);
        // 2^63 itself is out of range; anything below it converts exactly once integral.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(number) && number == std::trunc(number) && number >= -limit && number < limit)
            return static_cast<qint64>(number);
    }
    throw mismatch(column, typeName);
}

double readReal(sqlite3_value* value, int type, const char* column)
{
    if (type == SQLITE_FLOAT || type == SQLITE_INTEGER)
        return sqlite3_value_double(value);
    throw mismatch(column, "Double");
}

} // namespace

RowReader::RowReader(SQLite::Statement& row) : row_(row), handle_(statementHandle(row)) {}

// A record that reads some fields only on some rows starts the next row from its first: the
// search goes from the start, by the names' pointers before their texts.
RowReader::Position& RowReader::search(const char* column) const
{
    const auto found = [&](std::size_t index) -> Position& {
        next_ = index + 1 == positions_.size() ? 0 : index + 1;
        return positions_[index];
    };
    for (std::size_t index = 0; index < positions_.size(); ++index) {
        if (positions_[index].column == column)
            return found(index);
    }
    for (std::size_t index = 0; index < positions_.size(); ++index) {
        if (std::strcmp(positions_[index].column, column) == 0)
            return found(index);
    }
    positions_.push_back(Position{column, lookUp(column), {}, {}, 0, {}});
    next_ = 0;
    return positions_.back();
}

std::optional<int> RowReader::lookUp(const char* column) const
{
    for (int index = row_.getColumnCount() - 1; index >= 0; --index) {
        if (std::strcmp(row_.getColumnName(index), column) == 0)
            return index;
    }
    return std::nullopt;
}

void RowReader::requireRow() const
{
    // A kept column reads whatever the statement holds, so the row is checked here.
    if (!row_.hasRow())
        throw SQLite::Exception("No row to get a column from.");
}

// One call for the value, whose type and bytes are then read off it; a column's own calls would
// look the value up again for each.
RowReader::Field RowReader::field(Position& position) const
{
    requireRow();
    sqlite3_value* value = sqlite3_column_value(handle_, *position.index);
    return Field{&position, value, sqlite3_value_type(value)};
}

std::optional<RowReader::Field> RowReader::presentValue(const char* column) const
{
    Position& position = find(column);
    if (!position.index)
        return std::nullopt;
    const Field read = field(position);
    if (read.type == SQLITE_NULL)
        return std::nullopt;
    return read;
}

RowReader::Field RowReader::requiredValue(const char* column, const char* typeName) const
{
    Position& position = find(column);
    const auto name = [column] { return QString::fromUtf8(column); };
    if (!position.index)
        throw DecodingError::keyNotFound(name(), name());
    const Field read = field(position);
    if (read.type == SQLITE_NULL) {
        throw DecodingError(DecodingError::Kind::valueNotFound, name(),
                            QStringLiteral("Expected %1 value but found null instead.").arg(QString::fromLatin1(typeName)));
    }
    return read;
}

QString RowReader::readText(const Field& field, const char* column) const
{
    if (field.type == SQLITE_INTEGER)
        return QString::number(sqlite3_value_int64(field.value));
    if (field.type == SQLITE_FLOAT)
        return QString::number(sqlite3_value_double(field.value), 'g', QLocale::FloatingPointShortest);
    if (field.type != SQLITE_TEXT && field.type != SQLITE_BLOB)
        throw mismatch(column, "String");
    const std::string_view stored = storedBytes(field.value);
    const char* bytes = stored.data();
    const int size = int(stored.size());
    if (size == 0 || size > sharedTextLimit)
        return QString::fromUtf8(bytes, size);
    Position& position = *field.position;
    if (position.lastBytes.size() == std::size_t(size) && std::memcmp(position.lastBytes.data(), bytes, size) == 0) {
        position.misses = 0;
        return position.lastText;
    }
    if (++position.misses > keptMissLimit && position.misses % keptMissLimit != 0)
        return QString::fromUtf8(bytes, size);
    position.lastBytes.assign(bytes, size);
    position.lastText = QString::fromUtf8(bytes, size);
    return position.lastText;
}

QString RowReader::text(const char* column) const
{
    return readText(requiredValue(column, "String"), column);
}

qint64 RowReader::integer(const char* column) const
{
    const Field field = requiredValue(column, "Int64");
    return readInteger(field.value, field.type, column, "Int64");
}

bool RowReader::flag(const char* column) const
{
    const Field field = requiredValue(column, "Bool");
    return readInteger(field.value, field.type, column, "Bool") != 0;
}

std::optional<QString> RowReader::optionalText(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return std::nullopt;
    return readText(*field, column);
}

std::optional<QString> RowReader::optionalSharedText(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return std::nullopt;
    if (field->type != SQLITE_TEXT)
        return readText(*field, column);
    const std::string_view bytes = storedBytes(field->value);
    auto& shared = field->position->shared;
    if (const auto known = shared.find(bytes); known != shared.end())
        return known->second;
    QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
    if (bytes.size() <= std::size_t(sharedTextLimit) && shared.size() < sharedTextCount)
        shared.emplace(std::string(bytes), text);
    return text;
}

std::optional<double> RowReader::optionalReal(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return std::nullopt;
    return readReal(field->value, field->type, column);
}

std::optional<qint64> RowReader::optionalInteger(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return std::nullopt;
    return readInteger(field->value, field->type, column, "Int64");
}

std::optional<std::string_view> RowReader::optionalTextBytes(const char* column) const
{
    const auto field = presentValue(column);
    if (!field || field->type != SQLITE_TEXT)
        return std::nullopt;
    return storedBytes(field->value);
}

std::optional<Timestamp> RowReader::optionalServerDate(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return std::nullopt;
    if (field->type != SQLITE_TEXT && field->type != SQLITE_BLOB)
        return parseServerDate(readText(*field, column));
    return parseServerDate(storedBytes(field->value));
}

bool RowReader::lenientFlag(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return false;
    if (field->type == SQLITE_INTEGER)
        return sqlite3_value_int64(field->value) != 0;
    if (field->type == SQLITE_FLOAT)
        return sqlite3_value_double(field->value) != 0;
    if (field->type != SQLITE_TEXT)
        return false;
    const QString text = readText(*field, column).toLower();
    return text == QLatin1String("t") || text == QLatin1String("true") || text == QLatin1String("1")
        || text == QLatin1String("y") || text == QLatin1String("yes");
}

} // namespace keldra
