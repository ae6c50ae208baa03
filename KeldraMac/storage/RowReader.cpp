#include "RowReader.h"

#include "core/DecodingError.h"
#include "core/ServerDate.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QLocale>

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
std::string_view storedBytes(const SQLite::Column& value)
{
    const auto* bytes = static_cast<const char*>(value.getBlob());
    return std::string_view(bytes, std::size_t(value.getBytes()));
}

DecodingError mismatch(const char* column, const char* typeName)
{
    return DecodingError::typeMismatch(QString::fromUtf8(column), QString::fromLatin1(typeName));
}

qint64 readInteger(const SQLite::Column& value, int type, const char* column, const char* typeName)
{
    if (type == SQLite::INTEGER)
        return value.getInt64();
    if (type == SQLite::FLOAT) {
        const double number = value.getDouble();
        // 2^63 itself is out of range; anything below it converts exactly once integral.
        constexpr double limit = 9223372036854775808.0;
        if (std::isfinite(number) && number == std::trunc(number) && number >= -limit && number < limit)
            return static_cast<qint64>(number);
    }
    throw mismatch(column, typeName);
}

double readReal(const SQLite::Column& value, int type, const char* column)
{
    if (type == SQLite::FLOAT || type == SQLite::INTEGER)
        return value.getDouble();
    throw mismatch(column, "Double");
}

} // namespace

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

std::optional<SQLite::Column> RowReader::lookUp(const char* column) const
{
    for (int index = row_.getColumnCount() - 1; index >= 0; --index) {
        if (std::strcmp(row_.getColumnName(index), column) == 0)
            return row_.getColumn(index);
    }
    return std::nullopt;
}

void RowReader::requireRow() const
{
    // A kept column reads whatever the statement holds, so the row is checked here.
    if (!row_.hasRow())
        throw SQLite::Exception("No row to get a column from.");
}

std::optional<RowReader::Field> RowReader::presentValue(const char* column) const
{
    Position& position = find(column);
    if (!position.value)
        return std::nullopt;
    requireRow();
    const int type = position.value->getType();
    if (type == SQLite::Null)
        return std::nullopt;
    return Field{&position, type};
}

RowReader::Field RowReader::requiredValue(const char* column, const char* typeName) const
{
    Position& position = find(column);
    const auto name = [column] { return QString::fromUtf8(column); };
    if (!position.value)
        throw DecodingError::keyNotFound(name(), name());
    requireRow();
    const int type = position.value->getType();
    if (type == SQLite::Null) {
        throw DecodingError(DecodingError::Kind::valueNotFound, name(),
                            QStringLiteral("Expected %1 value but found null instead.").arg(QString::fromLatin1(typeName)));
    }
    return Field{&position, type};
}

QString RowReader::readText(const Field& field, const char* column) const
{
    const SQLite::Column& value = *field.position->value;
    if (field.type == SQLite::INTEGER)
        return QString::number(value.getInt64());
    if (field.type == SQLite::FLOAT)
        return QString::number(value.getDouble(), 'g', QLocale::FloatingPointShortest);
    if (field.type != SQLite::TEXT && field.type != SQLite::BLOB)
        throw mismatch(column, "String");
    // The bytes first, then their length, as SQLite asks.
    const auto* bytes = static_cast<const char*>(value.getBlob());
    const int size = value.getBytes();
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
    return readInteger(*field.position->value, field.type, column, "Int64");
}

bool RowReader::flag(const char* column) const
{
    const Field field = requiredValue(column, "Bool");
    return readInteger(*field.position->value, field.type, column, "Bool") != 0;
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
    if (field->type != SQLite::TEXT)
        return readText(*field, column);
    const std::string_view bytes = storedBytes(*field->position->value);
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
    return readReal(*field->position->value, field->type, column);
}

std::optional<qint64> RowReader::optionalInteger(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return std::nullopt;
    return readInteger(*field->position->value, field->type, column, "Int64");
}

std::optional<std::string_view> RowReader::optionalTextBytes(const char* column) const
{
    const auto field = presentValue(column);
    if (!field || field->type != SQLite::TEXT)
        return std::nullopt;
    return storedBytes(*field->position->value);
}

std::optional<Timestamp> RowReader::optionalServerDate(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return std::nullopt;
    if (field->type != SQLite::TEXT && field->type != SQLite::BLOB)
        return parseServerDate(readText(*field, column));
    return parseServerDate(storedBytes(*field->position->value));
}

bool RowReader::lenientFlag(const char* column) const
{
    const auto field = presentValue(column);
    if (!field)
        return false;
    const SQLite::Column& value = *field->position->value;
    if (field->type == SQLite::INTEGER)
        return value.getInt64() != 0;
    if (field->type == SQLite::FLOAT)
        return value.getDouble() != 0;
    if (field->type != SQLite::TEXT)
        return false;
    const QString text = readText(*field, column).toLower();
    return text == QLatin1String("t") || text == QLatin1String("true") || text == QLatin1String("1")
        || text == QLatin1String("y") || text == QLatin1String("yes");
}

} // namespace keldra
