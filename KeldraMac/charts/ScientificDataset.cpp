#include "charts/ScientificData.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace keldra {

namespace {

std::optional<DataValue> scalarOfRecord(const json::Json& value)
{
    if (value.is_null())
        return DataValue::null();
    if (value.is_boolean())
        return DataValue::boolean(value.get<bool>());
    if (value.is_number())
        return DataValue::number(value.get<double>());
    if (value.is_string())
        return DataValue::string(QString::fromStdString(value.get<std::string>()));
    return std::nullopt;
}

// A line break, or a double quote or comma that is a character of its own: followed by a
// combining mark it is part of another user-perceived character.
bool standsAlone(const QChar* text, qsizetype at, qsizetype size)
{
    if (at + 1 >= size)
        return true;
    const QChar next = text[at + 1];
    if (next.unicode() < 0x300)
        return true;
    if (next.unicode() == 0x200D)
        return false;
    char32_t code = next.unicode();
    if (next.isHighSurrogate() && at + 2 < size && text[at + 2].isLowSurrogate())
        code = QChar::surrogateToUcs4(next, text[at + 2]);
    return !QChar::isMark(code) && !(code >= 0x1F3FB && code <= 0x1F3FF);
}

bool isBlankField(const QString& field)
{
    return trimmedChartBlanks(field).isEmpty();
}

// Splits CSV text into rows of fields, quotes honoured; none when a quote is still open.
class CsvSplitter {
public:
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
        if (quoteOpen_)
            return std::nullopt;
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
            started_ = true;
        }
        if (run == size)
            return run;
        const char16_t c = text[run].unicode();
        if (c == u'"') {
            if (started_) {
                field_.append(text[run]);
            } else {
                inQuotes_ = quoteOpen_ = started_ = true;
            }
            return run + 1;
        }
        if (c == u',') {
            row_.append(std::move(field_));
            field_ = QString();
            started_ = false;
            return run + 1;
        }
        endRow();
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
        if (run + 1 < size && text[run + 1] == u'"' && standsAlone(text, run + 1, size)) {
            field_.append(u'"');
            return run + 2;
        }
        inQuotes_ = quoteOpen_ = false;
        return run + 1;
    }

    void endRow()
    {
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

std::optional<ScientificDataset> ScientificDataset::fromRecords(const json::Json& records)
{
    if (!records.is_array())
        return std::nullopt;
    ScientificDataset dataset;
    dataset.rows.reserve(records.size());
    std::vector<const std::string*> keys;
    for (const json::Json& record : records) {
        if (!record.is_object())
            return std::nullopt;
        keys.clear();
        for (const auto& item : record.items())
            keys.push_back(&item.key());
        std::sort(keys.begin(), keys.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        DataRow row;
        for (const std::string* key : keys) {
            std::optional<DataValue> value = scalarOfRecord(record.at(*key));
            if (!value)
                return std::nullopt;
            const QString column = QString::fromStdString(*key);
            if (!dataset.columns.contains(column))
                dataset.columns.append(column);
            row.set(column, std::move(*value));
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
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const QStringList& line) { return line.size() == 1 && isBlankField(line[0]); }),
                lines.end());
    if (lines.empty())
        return std::nullopt;
    ScientificDataset dataset;
    for (const QString& name : lines.front())
        dataset.columns.append(trimmedChartBlanks(name).toString());
    const qsizetype width = dataset.columns.size();
    const bool unique = QStringList(dataset.columns).removeDuplicates() == 0;
    dataset.rows.reserve(lines.size() - 1);
    for (std::size_t line = 1; line < lines.size(); ++line) {
        if (lines[line].size() != width)
            return std::nullopt;
        DataRow row;
        row.reserve(std::size_t(width));
        for (qsizetype position = 0; position < width; ++position) {
            QString& field = lines[line][position];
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
