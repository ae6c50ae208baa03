/*
 * Writes an execution report as one compact JSON object, appending straight to a byte array.
 * encoded() puts the fields in a fixed order and leaves out those without a value; outputs and
 * results arrive as JSON text, which encodedRows() produces from rows, and are spliced in without
 * being rebuilt. Both the helpers and the loops decide on commas from what has been written so
 * far.
 */
#include "sandcell/NotebookRunAPI.h"

#include "sandcell/OutputRow.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>

namespace sandcell {

namespace {

// Indexed by the numeric value of ExecutionReport::Keys, so the order here must follow the
// enumerators; a swap would put values under the wrong names.
constexpr std::array<const char*, 9> reportKeyTexts{"order",      "status",  "executionSeq", "executionCount", "startedAt",
                                                     "finishedAt", "outputs", "results",      "files"};

void appendReportKey(QByteArray& out, ExecutionReport::Keys key)
{
    // A trailing brace means the object has just been opened and needs no comma. This holds
    // because a key is added only after the previous value is complete, and no value written here
    // ends in an opening brace.
    if (!out.endsWith('{'))
        out += ',';
    out += '"' + QByteArray(reportKeyTexts[static_cast<std::size_t>(key)]) + "\":";
}

// The rows are carried as JSON text already; a row that is not JSON would corrupt the report.
void appendReportRows(QByteArray& out, ExecutionReport::Keys key, const std::vector<QByteArray>& rows)
{
    appendReportKey(out, key);
    out += '[';
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Each row is checked by itself, so two broken rows cannot pass by completing each other.
        if (!nlohmann::json::accept(rows[i].begin(), rows[i].end()))
            throw JSONValue::EncodingError("an output or result of the report is not JSON");
        if (i > 0)
            out += ',';
        out += rows[i];
    }
    out += ']';
}

} // namespace

QString ExecutionReport::keyText(Keys key)
{
    return QString::fromLatin1(reportKeyTexts[static_cast<std::size_t>(key)]);
}

// UTC with milliseconds. Rounding down rather than towards zero keeps the time of day from going
// negative before 1970: one millisecond before the epoch falls on day -1 and gives
// 1969-12-31T23:59:59.999Z.
QString ExecutionReport::dateText(Instant instant)
{
    using namespace std::chrono;
    const auto milliseconds = floor<std::chrono::milliseconds>(instant);
    const auto day = floor<days>(milliseconds);
    const year_month_day date{day};
    const hh_mm_ss time{milliseconds - day};
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                  static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()),
                  static_cast<int>(time.subseconds().count()));
    return QString::fromLatin1(text);
}

std::vector<QByteArray> ExecutionReport::encodedRows(const std::vector<OutputRow>& rows)
{
    std::vector<QByteArray> encoded;
    encoded.reserve(rows.size());
    for (const OutputRow& row : rows)
        encoded.push_back(row.toJSON().encoded());
    return encoded;
}

// Throws JSONValue::EncodingError when a row is not JSON. Outputs and results that are set but
// empty are written as [], whereas an empty file list is left out like an unset one.
QByteArray ExecutionReport::encoded() const
{
    QByteArray out = "{";
    appendReportKey(out, Keys::order);
    out += QByteArray::number(order);
    appendReportKey(out, Keys::status);
    out += JSONValue(status).encoded();
    const auto putNumber = [&out](Keys key, const std::optional<qint64>& number) {
        if (number) {
            appendReportKey(out, key);
            out += QByteArray::number(*number);
        }
    };
    putNumber(Keys::executionSeq, executionSeq);
    putNumber(Keys::executionCount, executionCount);
    const auto putDate = [&out](Keys key, const std::optional<Instant>& date) {
        if (date) {
            appendReportKey(out, key);
            out += JSONValue(dateText(*date)).encoded();
        }
    };
    putDate(Keys::startedAt, startedAt);
    putDate(Keys::finishedAt, finishedAt);
    if (outputs)
        appendReportRows(out, Keys::outputs, *outputs);
    if (results)
        appendReportRows(out, Keys::results, *results);
    if (files && !files->empty()) {
        appendReportKey(out, Keys::files);
        out += '[';
        for (const FileCount& file : *files) {
            // Every entry ends in a closing brace, so a trailing bracket can only mean the first
            // entry.
            if (!out.endsWith('['))
                out += ',';
            out += "{\"fileId\":" + JSONValue(file.fileId).encoded() + ",\"rowCount\":" + QByteArray::number(file.rowCount) + '}';
        }
        out += ']';
    }
    return out + '}';
}

JSONValue ExecutionReport::Result::toJSON() const
{
    // The name and storage reference appear only when set; they are never written as null.
    JSONValue::Object result{{"schema", schema}, {"rowCount", rowCount}, {"previewRows", previewRows}, {"inputs", inputs}};
    if (name)
        result.insert_or_assign(QStringLiteral("name"), *name);
    if (storageRef)
        result.insert_or_assign(QStringLiteral("storageRef"), *storageRef);
    return result;
}

QByteArray ExecutionReport::Result::encoded() const
{
    return toJSON().encoded();
}

} // namespace sandcell
