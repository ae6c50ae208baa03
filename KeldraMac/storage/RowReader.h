#pragma once

#include <QString>

#include <optional>

namespace SQLite {
class Column;
class Statement;
}

namespace keldra {

// Reads the current row of a statement by column name for the row records. A required column that
// is missing from the selection or NULL throws DecodingError; an optional one reads as no value.
// A stored value of another kind than asked reads only when the conversion loses nothing (an
// integer or real as text, an integral real as integer or flag, an integer as real); text or bytes in
// a number column throw a type mismatch.
class RowReader {
public:
    explicit RowReader(SQLite::Statement& row) : row_(row) {}

    QString text(const char* column) const;
    qint64 integer(const char* column) const;
    bool flag(const char* column) const;

    std::optional<QString> optionalText(const char* column) const;
    std::optional<double> optionalReal(const char* column) const;

private:
    // The column's index, or none when the selection lacks it.
    std::optional<int> indexOf(const char* column) const;
    // The column's value, or none when the selection lacks it or it is NULL.
    std::optional<SQLite::Column> valueOf(const char* column) const;
    SQLite::Column requiredValue(const char* column, const char* typeName) const;

    SQLite::Statement& row_;
};

} // namespace keldra
