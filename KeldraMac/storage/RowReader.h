#pragma once

#include "core/Timestamp.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_value;

namespace SQLite {
class Statement;
}

namespace keldra {

// Reads the current row of a statement by column name for the row records. A required column that
// is missing from the selection or NULL throws DecodingError; an optional one reads as no value.
// A stored value of another kind than asked reads only when the conversion loses nothing (an
// integer or real as text, an integral real as integer or flag, an integer as real); text or bytes in
// a number column throw a type mismatch.
//
// Keep one reader for every row of a statement: it looks each column name up once (the last column
// of a name wins where the selection repeats it) and shares a short text with the previous row's
// equal text of the same column instead of decoding it again. Column names must outlive the
// reader: pass string literals.
class RowReader {
public:
    explicit RowReader(SQLite::Statement& row);

    QString text(const char* column) const;
    qint64 integer(const char* column) const;
    bool flag(const char* column) const;

    std::optional<QString> optionalText(const char* column) const;
    // A short text that recurs across the rows, not only in runs (an owner's id that many rows
    // name): each distinct one is made once and shared by the rows that hold it.
    std::optional<QString> optionalSharedText(const char* column) const;
    std::optional<double> optionalReal(const char* column) const;
    std::optional<qint64> optionalInteger(const char* column) const;
    // The stored text's own bytes, valid until the next step; none when the column is missing, NULL
    // or holds anything but text.
    std::optional<std::string_view> optionalTextBytes(const char* column) const;
    // A timestamp as parseServerDate reads it, from SQLite's own bytes with no text made; none when
    // the column is missing, NULL or not such a date.
    std::optional<Timestamp> optionalServerDate(const char* column) const;
    // A flag stored by any writer: a number is true when non-zero, a text when it is "t", "true",
    // "1", "y" or "yes" in any case; bytes, NULL and a missing column are false.
    bool lenientFlag(const char* column) const;

private:
    struct BytesHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view bytes) const { return std::hash<std::string_view>{}(bytes); }
    };

    struct Position {
        const char* column;
        // The column's index in the selection; none when the selection lacks it.
        std::optional<int> index;
        // The column's last short text kept, as stored and as decoded.
        std::string lastBytes;
        QString lastText;
        // Rows since the kept text last matched: a column that does not repeat, such as an id,
        // keeps a new text only now and then.
        int misses = 0;
        // The shared texts of a column read with optionalSharedText, by their stored bytes.
        std::unordered_map<std::string, QString, BytesHash, std::equal_to<>> shared;
    };

    // A value of the current row, valid until the next step: its column, the value and its type.
    struct Field {
        Position* position;
        sqlite3_value* value;
        int type;
    };

    // Records ask for their fields in the same order on every row, so the guess nearly always holds
    // and is checked here, where it costs no call.
    Position& find(const char* column) const
    {
        if (next_ < positions_.size() && positions_[next_].column == column) {
            Position& position = positions_[next_];
            next_ = next_ + 1 == positions_.size() ? 0 : next_ + 1;
            return position;
        }
        return search(column);
    }
    Position& search(const char* column) const;
    std::optional<int> lookUp(const char* column) const;
    // The field, or none when the selection lacks it or it is NULL.
    std::optional<Field> presentValue(const char* column) const;
    Field field(Position& position) const;
    Field requiredValue(const char* column, const char* typeName) const;
    QString readText(const Field& field, const char* column) const;
    void requireRow() const;

    SQLite::Statement& row_;
    sqlite3_stmt* const handle_;
    // Positions in the order the fields are asked for; `next_` guesses the next one.
    mutable std::vector<Position> positions_;
    mutable std::size_t next_ = 0;
};

} // namespace keldra
