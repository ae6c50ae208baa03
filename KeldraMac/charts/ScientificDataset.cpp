/*
 * Chart data arrives here either as JSON records or as CSV text, and both end up as a list of
 * columns plus one DataRow per record or line. The JSON path turns each member into a DataValue
 * and gathers columns as keys turn up; the CSV path splits the text first, takes the first line
 * that is not blank as the header, and keeps fields as text or null. Either path answers none for
 * input it can't read whole, so a caller does not receive a partly filled dataset.
 */
#include "charts/ScientificData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <unordered_map>

namespace keldra {

namespace {

// A line break, or a double quote or comma that is a character of its own: followed by a
// combining mark it is part of another user-perceived character.
bool standsAlone(const QChar* text, qsizetype at, qsizetype size)
{
    // At the end of the text nothing can follow to combine with the character.
    if (at + 1 >= size)
        return true;
    const QChar next = text[at + 1];
    // Unicode has no combining marks below U+0300, so plain text leaves here without a category
    // lookup.
    if (next.unicode() < 0x300)
        return true;
    // The zero width joiner ties its neighbours together but is a format character, not a mark, so
    // the test at the end would miss it.
    if (next.unicode() == 0x200D)
        return false;
    char32_t code = next.unicode();
    if (next.isHighSurrogate() && at + 2 < size && text[at + 2].isLowSurrogate())
        code = QChar::surrogateToUcs4(next, text[at + 2]);
    // Emoji skin tones (U+1F3FB to U+1F3FF) are symbols by category, hence the range beside
    // isMark. They lie outside the 16-bit range, which is why a surrogate pair is joined first.
    return !QChar::isMark(code) && !(code >= 0x1F3FB && code <= 0x1F3FF);
}

// A record key in its canonical composed form, whose UTF-8 bytes order as its scalar values do.
std::string canonicalKey(const std::string& key)
{
    // Normalizing leaves ASCII unchanged, so such keys skip the trip through QString.
    if (std::all_of(key.begin(), key.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
        return key;
    // "e" followed by U+0301 and the single character U+00E9 come out as the same bytes here.
    return QString::fromStdString(key).normalized(QString::NormalizationForm_C).toStdString();
}

bool isBlankField(const QString& field)
{
    return trimmedChartBlanks(field).isEmpty();
}

// Splits CSV text into rows of fields, quotes honoured; none when a quote is still open.
class CsvSplitter {
public:
    // Meant for one call on a fresh splitter: the rows are moved out and the field state is not
    // reset at the start. As an example, a,"b ""c""",d gives the three fields a, b "c" and d.
    std::optional<std::vector<QStringList>> split(const QString& csv)
    {
        const QChar* text = csv.constData();
        const qsizetype size = csv.size();
        qsizetype i = 0;
        while (i < size) {
            if (inQuotes_)
                i = readQuoted(text, i, size);
            else
                i = readPlain(text, i, size);
        }
        // Still set only when the text ran out inside quotes, where the row ends can't be known.
        if (quoteOpen_)
            return std::nullopt;
        // Stores a last line that has no line break. After a closing line break there is nothing
        // pending and no row is added.
        endRow();
        return std::move(rows_);
    }

private:
    qsizetype readPlain(const QChar* text, qsizetype i, qsizetype size)
    {
        qsizetype run = i;
        while (run < size) {
            const char16_t c = text[run].unicode();
            if ((c == u'"' || c == u',' || c == u'\n' || c == u'\r') && standsAlone(text, run, size))
                break;
            ++run;
        }
        if (run > i) {
            field_.append(text + i, run - i);
            // From here on a quote in this field is an ordinary character, as in 5" pipe.
            started_ = true;
        }
        if (run == size)
            return run;
        const char16_t c = text[run].unicode();
        if (c == u'"') {
            if (started_) {
                field_.append(text[run]);
            } else {
                // started_ is set although no text was read yet, so that a line holding only ""
                // still counts as a row with one empty field.
                inQuotes_ = quoteOpen_ = started_ = true;
            }
            return run + 1;
        }
        if (c == u',') {
            // A comma ends a field even when it is empty: a,,b has three fields.
            row_.append(std::move(field_));
            field_ = QString();
            started_ = false;
            return run + 1;
        }
        endRow();
        // The comparison adds 1 when a line feed follows a carriage return, so the pair ends one
        // row instead of two.
        return run + 1 + (c == u'\r' && run + 1 < size && text[run + 1] == u'\n');
    }

    qsizetype readQuoted(const QChar* text, qsizetype i, qsizetype size)
    {
        qsizetype run = i;
        while (run < size && !(text[run] == u'"' && standsAlone(text, run, size)))
            ++run;
        field_.append(text + i, run - i);
        if (run == size)
            return run;
        // A doubled quote stands for one quote and the field stays quoted. A quote followed by
        // anything else closes it, and text up to the next comma still joins the same field.
        if (run + 1 < size && text[run + 1] == u'"' && standsAlone(text, run + 1, size)) {
            field_.append(u'"');
            return run + 2;
        }
        inQuotes_ = quoteOpen_ = false;
        return run + 1;
    }

    void endRow()
    {
        // After "a," the pending field is empty but row_ is not, so the trailing empty field is
        // kept. A line without any character adds no row.
        if (started_ || !row_.isEmpty() || !field_.isEmpty()) {
            row_.append(std::move(field_));
            rows_.push_back(std::move(row_));
        }
        field_ = QString();
        row_ = QStringList();
        started_ = inQuotes_ = false;
    }

    QString field_;
    QStringList row_;
    std::vector<QStringList> rows_;
    bool started_ = false;
    bool inQuotes_ = false;
    bool quoteOpen_ = false;
};

} // namespace

std::optional<DataValue> DataValue::fromJson(const json::Json& value)
{
    if (value.is_null())
        return DataValue::null();
    if (value.is_boolean())
        return DataValue::boolean(value.get<bool>());
    // Integers become doubles too, so whole numbers beyond 2^53 may lose their last digits.
    if (value.is_number())
        return DataValue::number(value.get<double>());
    if (value.is_string())
        return DataValue::string(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

QString DataValue::labelText() const
{
    switch (kind()) {
    case Kind::string:
        return text();
    case Kind::number:
        return formatChartNumber(rawNumber());
    case Kind::boolean:
        return rawBoolean() ? QStringLiteral("true") : QStringLiteral("false");
    case Kind::null:
        break;
    }
    return QString();
}

std::optional<ScientificDataset> ScientificDataset::fromRecords(const json::Json& records)
{
    if (!records.is_array())
        return std::nullopt;
    ScientificDataset dataset;
    dataset.rows.reserve(records.size());
    // Each column by its key's canonical form, so that spellings of one key meet in one column,
    // named as it was first written.
    std::unordered_map<std::string, qsizetype> columnOf;
    // The pointer leads to the key inside the record, as first spelled; the list is refilled for
    // each record.
    std::vector<std::pair<std::string, const std::string*>> keys;
    for (const json::Json& record : records) {
        if (!record.is_object())
            return std::nullopt;
        keys.clear();
        for (const auto& item : record.items())
            keys.emplace_back(canonicalKey(item.key()), &item.key());
        // Stable: of two spellings of one key in a record, the later one's value is kept.
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        DataRow row;
        for (const auto& [canonical, key] : keys) {
            // Looked up by the written key, since the record may not contain the canonical
            // spelling.
            std::optional<DataValue> value = DataValue::fromJson(record.at(*key));
            if (!value)
                return std::nullopt;
            // The candidate index is the current column count and is used only for a new key.
            // {"b":1,"a":2} followed by {"c":3} gives the columns a, b, c: sorted within a record,
            // then in order of appearance.
            const auto [column, added] = columnOf.try_emplace(canonical, dataset.columns.size());
            if (added)
                dataset.columns.append(QString::fromStdString(*key));
            row.set(dataset.columns[column->second], std::move(*value));
        }
        dataset.rows.push_back(std::move(row));
    }
    return dataset;
}

std::optional<ScientificDataset> ScientificDataset::fromCsv(const QString& csv)
{
    std::optional<std::vector<QStringList>> split = CsvSplitter().split(csv);
    if (!split)
        return std::nullopt;
    std::vector<QStringList>& lines = *split;
    // A line of commas has several fields and stays, even if each is blank; only single blank
    // fields go.
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QStringList& line) { return line.size() == 1 && isBlankField(line[0]); }),
                lines.end());
    if (lines.empty())
        return std::nullopt;
    ScientificDataset dataset;
    for (const QString& name : lines.front())
        dataset.columns.append(trimmedChartBlanks(name).toString());
    const qsizetype width = dataset.columns.size();
    // Counted on a copy, so repeated names remain in the dataset's columns.
    const bool unique = QStringList(dataset.columns).removeDuplicates() == 0;
    dataset.rows.reserve(lines.size() - 1);
    for (std::size_t line = 1; line < lines.size(); ++line) {
        // One row that is shorter or longer than the header refuses the whole text.
        if (lines[line].size() != width)
            return std::nullopt;
        DataRow row;
        row.reserve(std::size_t(width));
        for (qsizetype position = 0; position < width; ++position) {
            QString& field = lines[line][position];
            // Numbers are not recognised: 12 becomes the string "12". Blanks around a value that
            // isn't blank are kept, unlike those around column names.
            DataValue value = isBlankField(field) ? DataValue::null() : DataValue::string(std::move(field));
            if (unique)
                row.append(dataset.columns[position], std::move(value));
            else
                row.set(dataset.columns[position], std::move(value));
        }
        dataset.rows.push_back(std::move(row));
    }
    return dataset;
}

} // namespace keldra
