/*
 * Fills a NotebookFileRow from a stored row, reading the profile leniently. The profile text is
 * parsed first and passed to readProfile, then the plain columns are copied over. A profile value
 * of the wrong shape falls back to a default instead of failing the row.
 */
#include "notebooks/NotebookFileRow.h"

#include "notebooks/NotebookJsonColumn.h"
#include "storage/RowReader.h"

#include <nlohmann/json.hpp>

namespace keldra {

namespace {

QString fileProfileText(const json::Json& value)
{
    return QString::fromStdString(value.get<std::string>());
}

std::vector<NotebookFileRow::Column> profileColumns(const json::Json& profile)
{
    const auto columns = profile.find("columns");
    if (columns == profile.end() || !columns->is_array())
        return {};
    std::vector<NotebookFileRow::Column> read;
    for (const json::Json& column : *columns) {
        // One element that is not an object discards the whole list, whereas an object without a
        // string name is merely skipped.
        if (!column.is_object())
            return {};
        const auto name = column.find("name");
        if (name == column.end() || !name->is_string())
            continue;
        const auto type = column.find("type");
        read.push_back({fileProfileText(*name),
                        type != column.end() && type->is_string() ? fileProfileText(*type) : QStringLiteral("text")});
    }
    return read;
}

void readProfile(NotebookFileRow& file, const json::Json& profile)
{
    file.columns = profileColumns(profile);
    if (const auto rowCount = profile.find("rowCount"); rowCount != profile.end())
        file.rowCount = wholeNumber(*rowCount).value_or(0);
    // The flag may be a boolean or a number: true, 1 and 1.0 count as exact, 2 and "true" do not.
    if (const auto exact = profile.find("rowCountExact"); exact != profile.end())
        file.rowCountExact = exact->is_boolean() ? exact->get<bool>() : exact->is_number() && exact->get<double>() == 1;
    if (const auto preview = profile.find("previewRows"); preview != profile.end())
        file.preview = ScientificDataset::fromRecords(*preview).value_or(ScientificDataset{});
    // The profile's column list decides the preview's names and their order. When it is empty, the
    // names found by fromRecords stay.
    if (!file.columns.empty()) {
        file.preview.columns.clear();
        for (const NotebookFileRow::Column& column : file.columns)
            file.preview.columns.append(column.name);
    }
}

} // namespace

NotebookFileRow readNotebookFileRow(const RowReader& row)
{
    NotebookFileRow file;
    json::Json profile = notebookJsonColumn(row.optionalText("profile"));
    readProfile(file, profile.is_object() ? profile : json::Json::object());
    file.id = row.text("id");
    file.name = row.optionalText("name").value_or(QString());
    file.format = row.optionalText("format").value_or(QString());
    file.bytes = row.optionalInteger("bytes").value_or(0);
    return file;
}

} // namespace keldra
