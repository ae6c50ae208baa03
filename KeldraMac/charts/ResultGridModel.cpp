/*
 * Builds a table from a schema and preview rows given as JSON text, then filters, sorts, exports
 * and suggests a chart for it. ResultGridModel::make fixes the columns first and fills each row
 * against them. Filtering and sorting work on row positions and leave the rows themselves
 * untouched; visibleRows copies rows out only at the end. Cells are compared as numbers where the
 * column type and both values allow it, otherwise as text, and filters and sorting share that
 * rule. Column types also decide which chart chartSpec proposes.
 */
#include "charts/ResultGridModel.h"

#include "charts/ScientificData.h"
#include "core/StableSort.h"

#include <nlohmann/json.hpp>

#include <QCollator>
#include <QLocale>

#include <cmath>

namespace keldra {

namespace {

// Sorted keys, as the suggested chart is written; also the byte order of keys that rows are read in.
using GridJson = nlohmann::json;

// The order a file browser lists names in: case ignored, digit runs by their value.
const QCollator& naturalOrder()
{
    // Each thread builds its own collator on first use, so none is shared between threads. It
    // keeps the default locale of that moment. Numeric mode puts "run 2" before "run 10".
    thread_local const QCollator collator = [] {
        QCollator c{QLocale()};
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

// Reduces a comparison result of whatever size to -1, 0 or 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

int numericOrder(double a, double b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A top-level array of objects, else nothing at all.
std::vector<GridJson> objectArray(const QString& text)
{
    // With exceptions turned off, malformed text gives a discarded value, which is no array and so
    // yields an empty list.
    const GridJson parsed = GridJson::parse(text.toStdString(), nullptr, false);
    if (!parsed.is_array())
        return {};
    std::vector<GridJson> objects;
    for (const GridJson& element : parsed) {
        // One element that is not an object rejects the whole list, including the objects already
        // collected.
        if (!element.is_object())
            return {};
        objects.push_back(element);
    }
    return objects;
}

QString gridJsonText(const GridJson& value)
{
    // Invalid UTF-8 is replaced instead of making dump throw. The output is compact and on one
    // line, so it fits in a cell.
    return QString::fromStdString(value.dump(-1, ' ', false, GridJson::error_handler_t::replace));
}

ResultGridModel::Value gridValue(const GridJson& member)
{
    using Value = ResultGridModel::Value;
    if (member.is_null())
        return Value::null();
    if (member.is_boolean())
        return Value::boolean(member.get<bool>());
    if (member.is_number())
        return Value::number(member.get<double>());
    if (member.is_string())
        return Value::string(QString::fromStdString(member.get_ref<const std::string&>()));
    // Arrays and objects become their JSON text, so a cell holding [1,2] is shown, filtered and
    // sorted as "[1,2]".
    return Value::string(gridJsonText(member));
}

// Entries without a text name are dropped, and a missing or non-text type counts as "string".
// Repeated names are kept; lookups by name then find the first.
std::vector<ResultGridModel::Column> schemaColumns(const std::vector<GridJson>& schema)
{
    std::vector<ResultGridModel::Column> columns;
    for (const GridJson& element : schema) {
        const auto name = element.find("name");
        if (name == element.end() || !name->is_string())
            continue;
        const auto type = element.find("type");
        columns.push_back({QString::fromStdString(name->get_ref<const std::string&>()),
                           type != element.end() && type->is_string()
                               ? QString::fromStdString(type->get_ref<const std::string&>())
                               : QStringLiteral("string")});
    }
    return columns;
}

bool hasColumn(const std::vector<ResultGridModel::Column>& columns, const QString& name)
{
    for (const ResultGridModel::Column& column : columns)
        if (column.name == name)
            return true;
    return false;
}

// The pointer leads into the given vector, so it is valid only while that vector is not changed.
const ResultGridModel::Column* firstColumn(const std::vector<ResultGridModel::Column>& columns, const QString& name)
{
    for (const ResultGridModel::Column& column : columns)
        if (column.name == name)
            return &column;
    return nullptr;
}

QString tsvField(QString text)
{
    text.replace(u'\t', u' ');
    // Must come before the single line feed is replaced, so that a Windows line break becomes one
    // space and leaves no carriage return behind.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    return text;
}

bool equalTexts(const QString& a, const QString& b)
{
    // Normalizing first makes an accented letter equal to the same letter written with a combining
    // accent.
    return QString::compare(a.normalized(QString::NormalizationForm_C), b.normalized(QString::NormalizationForm_C),
                            Qt::CaseInsensitive) == 0;
}

// A filter with its column type and number read once, for a pass over many rows.
struct PreparedGridFilter {
    // Keeps a reference to the filter, which must outlive this object. The filter's value is read
    // by the same rules as a text cell, and a column that is not in the list counts as not
    // date-like.
    PreparedGridFilter(const ResultGridModel::Filter& filter, const std::vector<ResultGridModel::Column>& columns)
        : filter(filter), number(ResultGridModel::Value::string(filter.value).number())
    {
        const ResultGridModel::Column* column = firstColumn(columns, filter.column);
        dateLike = column && isDateLikeResultType(column->type);
    }

    // -1, 0 or +1 of the cell against the filter's value, numerically where both read as numbers.
    int order(const ResultGridModel::Value& cell, const QString& text) const
    {
        // Date-like columns are compared as text even when both sides read as numbers. Elsewhere a
        // cell of 9 against the value "10" gives -1; if either side is no number, natural text
        // order decides.
        if (!dateLike && number)
            if (const std::optional<double> value = cell.number())
                return numericOrder(*value, *number);
        return sign(naturalOrder().compare(text, filter.value));
    }

    bool equals(const ResultGridModel::Value& cell, const QString& text) const
    {
        // Numeric equality makes a cell of 5 match the value "5.0", which a text comparison would
        // keep apart.
        if (!dateLike && number)
            if (const std::optional<double> value = cell.number())
                return *value == *number;
        return equalTexts(text, filter.value);
    }

    bool matches(const ResultGridModel::Row& row) const
    {
        using Op = ResultGridModel::Operator;
        const ResultGridModel::Value cell = row.value(filter.column);
        const QString text = cell.text();
        // These operators settle null cells themselves. A null has empty text, so it counts as
        // empty, and it passes "not equals" for a value that is not empty.
        switch (filter.op) {
        case Op::contains:
            // An empty search text matches no row, although every string contains the empty one.
            return !filter.value.isEmpty() && text.contains(filter.value, Qt::CaseInsensitive);
        case Op::equals:
            return equals(cell, text);
        case Op::notEquals:
            return !equals(cell, text);
        case Op::isEmpty:
            return text.isEmpty();
        case Op::isNotEmpty:
            return !cell.isNull() && !text.isEmpty();
        default:
            break;
        }
        // A null has no place in an ordering, so the four comparisons below never keep it.
        if (cell.isNull())
            return false;
        const int c = order(cell, text);
        switch (filter.op) {
        case Op::less:
            return c < 0;
        case Op::lessOrEqual:
            return c <= 0;
        case Op::greater:
            return c > 0;
        // Only "greater or equal" is left here, as the first switch has already returned for the
        // others.
        default:
            return c >= 0;
        }
    }

    const ResultGridModel::Filter& filter;
    std::optional<double> number;
    bool dateLike = false;
};

// One shown row's sort value, read once: its number and its natural-order key.
struct GridSortEntry {
    int position = 0;
    bool null = false;
    std::optional<double> number;
    // Set only for non-null values in columns that are not numeric, the only ones whose comparison
    // can need it.
    std::optional<QCollatorSortKey> key;
};

GridSortEntry gridSortEntry(int position, const ResultGridModel::Value& value, bool numeric)
{
    GridSortEntry entry{position, value.isNull(), value.number(), std::nullopt};
    if (!entry.null && !numeric)
        entry.key = naturalOrder().sortKey(value.text());
    return entry;
}

// compare() over entries read beforehand; the text order is the sort key's, which is the collator's.
int compareEntries(const GridSortEntry& a, const GridSortEntry& b, bool numeric, bool dateLike)
{
    // Ranks null after every value, and two nulls as equal.
    if (a.null || b.null)
        return a.null == b.null ? 0 : (a.null ? 1 : -1);
    // In a numeric column a value that does not read as a number counts as 0. In other columns
    // both sides must be numbers.
    if (numeric || (!dateLike && a.number && b.number))
        return numericOrder(a.number.value_or(0), b.number.value_or(0));
    // Both keys exist here: neither value is null and the column is not numeric, which is when
    // gridSortEntry makes one.
    return sign(a.key->compare(*b.key));
}

GridJson fieldChannel(const ResultGridModel::Column& column, const char* type)
{
    // Each inner pair starts with a string, so the library builds an object from the list, not an
    // array.
    return GridJson{{"field", column.name.toStdString()}, {"type", type}};
}

GridJson countChannel()
{
    return GridJson{{"aggregate", "count"}, {"type", "quantitative"}};
}

} // namespace

// The labels are also what resultGridOperatorFromRaw looks up, so each must stay distinct.
QString toRaw(ResultGridModel::Operator op)
{
    using Op = ResultGridModel::Operator;
    switch (op) {
    case Op::contains:
        return QStringLiteral("contains");
    case Op::equals:
        return QStringLiteral("=");
    case Op::notEquals:
        return QStringLiteral("≠");
    case Op::less:
        return QStringLiteral("<");
    case Op::lessOrEqual:
        return QStringLiteral("≤");
    case Op::greater:
        return QStringLiteral(">");
    case Op::greaterOrEqual:
        return QStringLiteral("≥");
    case Op::isEmpty:
        return QStringLiteral("is empty");
    case Op::isNotEmpty:
        return QStringLiteral("is not empty");
    }
    return {};
}

// Compares with each operator's label exactly, case included; an unknown label gives none.
std::optional<ResultGridModel::Operator> resultGridOperatorFromRaw(const QString& label)
{
    for (const ResultGridModel::Operator op : ResultGridModel::allOperators())
        if (toRaw(op) == label)
            return op;
    return std::nullopt;
}

bool needsValue(ResultGridModel::Operator op)
{
    return op != ResultGridModel::Operator::isEmpty && op != ResultGridModel::Operator::isNotEmpty;
}

// The match is exact. A type that is neither numeric nor date-like is handled as text, though its
// cells still compare as numbers when both read as such.
bool isNumericResultType(const QString& type)
{
    return type == QLatin1String("integer") || type == QLatin1String("number");
}

bool isDateLikeResultType(const QString& type)
{
    return type == QLatin1String("datetime") || type == QLatin1String("date") || type == QLatin1String("time");
}

// An operator missing from this list could not be found by its label.
const std::vector<ResultGridModel::Operator>& ResultGridModel::allOperators()
{
    static const std::vector<Operator> all{Operator::contains, Operator::equals, Operator::notEquals,
                                           Operator::less, Operator::lessOrEqual, Operator::greater,
                                           Operator::greaterOrEqual, Operator::isEmpty, Operator::isNotEmpty};
    return all;
}

QString ResultGridModel::Value::text() const
{
    switch (kind()) {
    case Kind::boolean:
        return std::get<bool>(payload_) ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::number: {
        const double value = std::get<double>(payload_);
        // Whole numbers are printed without exponent or decimal point. The bound keeps the cast
        // within 64 bits and the value exact; larger numbers, fractions and non-finite values take
        // the general format below.
        if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
            return QString::number(static_cast<qint64>(value));
        return QString::number(value, 'g', QLocale::FloatingPointShortest);
    }
    case Kind::string:
        return std::get<QString>(payload_);
    case Kind::null:
        break;
    }
    return {};
}

std::optional<double> ResultGridModel::Value::number() const
{
    switch (kind()) {
    case Kind::boolean:
        // Lets a filter value of "1" match a true cell by number, while "true" matches it by text.
        return std::get<bool>(payload_) ? 1.0 : 0.0;
    case Kind::number:
        return std::get<double>(payload_);
    case Kind::string: {
        const QString& text = std::get<QString>(payload_);
        // strtod would skip leading blanks; the whole text must be the number.
        if (text.isEmpty() || QStringView(u" \t\n\v\f\r").contains(text.front()) || text.front() == QChar(0))
            return std::nullopt;
        bool consumedAll = false;
        const double value = cLocaleDouble(text.toUtf8(), &consumedAll);
        return consumedAll ? std::optional<double>(value) : std::nullopt;
    }
    case Kind::null:
        break;
    }
    return std::nullopt;
}

// Prepares the filter anew for a single row; visibleRowPositions prepares each filter once for all
// rows.
bool ResultGridModel::Filter::matches(const Row& row, const std::vector<Column>& columns) const
{
    return PreparedGridFilter(*this, columns).matches(row);
}

ResultGridModel ResultGridModel::make(const QString& ref, const QString& schema, const QString& previewRows,
                                      qint64 rowCount)
{
    ResultGridModel model;
    model.ref = ref;
    model.columns = schemaColumns(objectArray(schema));
    const std::vector<GridJson> objects = objectArray(previewRows);
    // Only the first row can add columns, after those of the schema and in key order: schema a and
    // a first row with c and b give a, b, c. Keys found only in later rows are not shown.
    if (!objects.empty())
        for (const auto& [key, member] : objects.front().items())
            if (const QString name = QString::fromStdString(key); !hasColumn(model.columns, name))
                model.columns.push_back({name, QStringLiteral("string")});
    model.rows.reserve(objects.size());
    for (const GridJson& object : objects) {
        Row row;
        // Each row gets an entry for each column, null where the object lacks the member.
        for (const Column& column : model.columns) {
            const auto member = object.find(column.name.toStdString());
            row.insert(column.name, member == object.end() ? Value::null() : gridValue(*member));
        }
        model.rows.push_back(std::move(row));
    }
    // The preview may hold fewer rows than the full result, so the larger count wins: 5000 with
    // 100 preview rows stays 5000, while 0 with 3 rows becomes 3.
    model.rowCount = std::max<qint64>(rowCount, static_cast<qint64>(model.rows.size()));
    return model;
}

// Must order values as compareEntries does, which sorts from values read in advance. Null ranks
// last here, before any direction is applied.
int ResultGridModel::compare(const Value& a, const Value& b, const QString& type)
{
    if (a.isNull() || b.isNull())
        return a.isNull() == b.isNull() ? 0 : (a.isNull() ? 1 : -1);
    const std::optional<double> x = a.number();
    const std::optional<double> y = b.number();
    if (isNumericResultType(type) || (!isDateLikeResultType(type) && x && y))
        return numericOrder(x.value_or(0), y.value_or(0));
    return sign(naturalOrder().compare(a.text(), b.text()));
}

std::vector<int> ResultGridModel::visibleRowPositions(const std::vector<Filter>& filters,
                                                      const std::optional<Sort>& sort) const
{
    // The prepared filters refer to the caller's filters, which stay in place throughout this
    // call.
    std::vector<PreparedGridFilter> prepared;
    prepared.reserve(filters.size());
    for (const Filter& filter : filters)
        prepared.emplace_back(filter, columns);
    std::vector<int> positions;
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
        bool kept = true;
        // A row must pass every filter, and the first failure ends the check. With no filters all
        // rows are kept.
        for (const PreparedGridFilter& filter : prepared)
            if (!(kept = filter.matches(rows[i])))
                break;
        if (kept)
            positions.push_back(i);
    }
    // Without a sort, or with one on an unknown column, the rows stay in their original order.
    const Column* column = sort ? firstColumn(columns, sort->column) : nullptr;
    if (!column)
        return positions;
    const bool numeric = isNumericResultType(column->type);
    const bool dateLike = isDateLikeResultType(column->type);
    std::vector<GridSortEntry> entries;
    entries.reserve(positions.size());
    for (const int position : positions)
        entries.push_back(gridSortEntry(position, rows[position].value(column->name), numeric));
    const bool ascending = sort->direction == Direction::ascending;
    // Holds indices into entries, not row positions; the two differ as soon as a filter has
    // dropped a row.
    std::vector<int> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = static_cast<int>(i);
    // Null goes last either way; equal values keep their filtered order.
    stableMergeSort(order, [&](int first, int second) {
        const GridSortEntry& a = entries[first];
        const GridSortEntry& b = entries[second];
        // Settled before the direction is looked at, so descending order does not bring nulls to
        // the front. Values 3, null, 7 sorted descending give positions 2, 0, 1.
        if (a.null || b.null)
            return !a.null && b.null;
        const int c = compareEntries(a, b, numeric, dateLike);
        // Descending turns the test around instead of reversing the sorted list, which would also
        // reverse equal rows.
        return ascending ? c < 0 : c > 0;
    });
    // Overwriting positions is possible because each entry carries its own copy of the row
    // position.
    for (std::size_t i = 0; i < order.size(); ++i)
        positions[i] = entries[order[i]].position;
    return positions;
}

std::vector<ResultGridModel::Row> ResultGridModel::visibleRows(const std::vector<Filter>& filters,
                                                               const std::optional<Sort>& sort) const
{
    std::vector<Row> shown;
    for (const int position : visibleRowPositions(filters, sort))
        shown.push_back(rows[position]);
    return shown;
}

// Writes a header line and then one line per row, with no line break at the end; without rows only
// the header remains. Tabs and line feeds inside cells become spaces, so they cannot split a field
// or a row.
QString ResultGridModel::tsv(const std::vector<Row>& rows, const std::vector<Column>& columns)
{
    QStringList fields;
    for (const Column& column : columns)
        fields.append(tsvField(column.name));
    QString text = fields.join(u'\t');
    for (const Row& row : rows) {
        fields.clear();
        for (const Column& column : columns)
            fields.append(tsvField(row.value(column.name).text()));
        text += u'\n' + fields.join(u'\t');
    }
    return text;
}

std::optional<QString> ResultGridModel::chartSpec() const
{
    if (columns.empty())
        return std::nullopt;
    // Sorts the columns into three kinds, keeping their order, so that the first of each kind is
    // the one charted.
    std::vector<const Column*> numeric, dateLike, other;
    for (const Column& column : columns)
        (isNumericResultType(column.type) ? numeric : isDateLikeResultType(column.type) ? dateLike : other)
            .push_back(&column);
    GridJson chartDefinition{{"data", {{"name", ref.toStdString()}}}};
    GridJson x, y;
    // The order of the cases is the preference: a table with a date, a text and a number column
    // gets a line over time, not bars.
    if (!dateLike.empty() && !numeric.empty()) {
        chartDefinition["mark"] = "line";
        x = fieldChannel(*dateLike[0], "temporal");
        y = fieldChannel(*numeric[0], "quantitative");
    } else if (!other.empty() && !numeric.empty()) {
        chartDefinition["mark"] = "bar";
        x = fieldChannel(*other[0], "nominal");
        y = fieldChannel(*numeric[0], "quantitative");
        // A category can occur in several rows, so its values are added up into one bar.
        y["aggregate"] = "sum";
    } else if (!other.empty()) {
        chartDefinition["mark"] = "bar";
        x = fieldChannel(*other[0], "nominal");
        y = countChannel();
    } else if (numeric.size() >= 2) {
        chartDefinition["mark"] = "point";
        x = fieldChannel(*numeric[0], "quantitative");
        y = fieldChannel(*numeric[1], "quantitative");
    } else {
        // Reached only with a single numeric column or with date-like columns alone, so the first
        // column is of the kind the type is chosen for.
        chartDefinition["mark"] = "bar";
        x = fieldChannel(columns.front(), numeric.empty() ? "temporal" : "quantitative");
        y = countChannel();
    }
    chartDefinition["encoding"] = GridJson{{"x", std::move(x)}, {"y", std::move(y)}};
    // Writing the JSON throws on text that is not valid UTF-8; the caller then gets no suggestion
    // instead of an exception.
    try {
        return QString::fromStdString(chartDefinition.dump(2));
    } catch (const GridJson::exception&) {
        return std::nullopt;
    }
}

} // namespace keldra
