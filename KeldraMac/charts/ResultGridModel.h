#pragma once

#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>
#include <variant>
#include <vector>

namespace keldra {

// One stored execution result as a table: typed columns, the preview rows the result carries and
// the size of the full result. Filtering, sorting, copying and the suggested chart are pure
// functions of the model and their arguments.
struct ResultGridModel {
    struct Column {
        QString name;
        // "integer" and "number" are numeric, "datetime", "date" and "time" date-like.
        QString type;

        bool operator==(const Column&) const = default;
    };

    class Value {
    public:
        enum class Kind { boolean, number, string, null };

        Value() = default;
        static Value boolean(bool value) { return Value(Payload(std::in_place_index<0>, value)); }
        static Value number(double value) { return Value(Payload(std::in_place_index<1>, value)); }
        static Value string(QString text) { return Value(Payload(std::in_place_index<2>, std::move(text))); }
        static Value null() { return Value(); }

        Kind kind() const { return static_cast<Kind>(payload_.index()); }
        bool isNull() const { return kind() == Kind::null; }
        // The display text; empty for null.
        QString text() const;
        // Booleans read as 1 or 0; strings only when the whole text spells a C-locale number.
        std::optional<double> number() const;

        // Numbers by floating-point equality, so a NaN equals nothing.
        bool operator==(const Value& other) const = default;

    private:
        using Payload = std::variant<bool, double, QString, std::monostate>;
        explicit Value(Payload payload) : payload_(std::move(payload)) {}
        Payload payload_{std::in_place_index<3>};
    };

    // One value per column name.
    using Row = QMap<QString, Value>;

    enum class Operator { contains, equals, notEquals, less, lessOrEqual, greater, greaterOrEqual, isEmpty, isNotEmpty };
    static const std::vector<Operator>& allOperators();

    struct Filter {
        QUuid id = QUuid::createUuid();
        QString column;
        Operator op = Operator::contains;
        QString value;

        // The id names the filter in a list; it takes no part in equality.
        bool operator==(const Filter& other) const
        {
            return column == other.column && op == other.op && value == other.value;
        }
        bool matches(const Row& row, const std::vector<Column>& columns) const;
    };

    enum class Direction { ascending, descending };
    struct Sort {
        QString column;
        Direction direction = Direction::ascending;

        bool operator==(const Sort&) const = default;
    };

    QString ref;
    std::vector<Column> columns;
    std::vector<Row> rows;
    // Rows of the full result, never fewer than the rows held.
    qint64 rowCount = 0;

    bool operator==(const ResultGridModel&) const = default;

    // Unreadable or misshapen JSON gives no columns or no rows; it never fails.
    static ResultGridModel make(const QString& ref, const QString& schema, const QString& previewRows, qint64 rowCount);

    // Positions in `rows` of the rows every filter passes, ordered by the sort when its column exists.
    std::vector<int> visibleRowPositions(const std::vector<Filter>& filters, const std::optional<Sort>& sort) const;
    std::vector<Row> visibleRows(const std::vector<Filter>& filters, const std::optional<Sort>& sort) const;

    // -1, 0 or +1; null sorts after everything.
    static int compare(const Value& a, const Value& b, const QString& type);

    // A header line of the column names, then one line per row; tabs and line breaks become spaces.
    static QString tsv(const std::vector<Row>& rows, const std::vector<Column>& columns);

    // A chart definition over this result, by its ref; none without columns.
    std::optional<QString> chartSpec() const;
};

// The label in menus, which is also the raw value.
QString toRaw(ResultGridModel::Operator op);
std::optional<ResultGridModel::Operator> resultGridOperatorFromRaw(const QString& label);
bool needsValue(ResultGridModel::Operator op);

bool isNumericResultType(const QString& type);
bool isDateLikeResultType(const QString& type);

} // namespace keldra
