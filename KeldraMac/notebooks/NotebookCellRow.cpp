/*
 * Turns a database row into a NotebookCellRow and derives from a cell its label and editor
 * language. readNotebookCellRow() reads the plain columns itself and hands the two JSON columns,
 * attributes and metadata, to helpers that ignore members of the wrong type.
 */
#include "notebooks/NotebookCellRow.h"

#include "core/ServerDate.h"
#include "notebooks/NotebookJsonColumn.h"
#include "storage/RowReader.h"

#include <nlohmann/json.hpp>

namespace keldra {

FenceAttributes cellAttributesFromJSON(const std::optional<QString>& text)
{
    FenceAttributes attributes;
    const json::Json j = notebookJsonColumn(text);
    if (!j.is_object())
        return attributes;
    if (const auto id = j.find("id"); id != j.end() && id->is_string())
        attributes.id = QString::fromStdString(id->get<std::string>());
    if (const auto values = j.find("values"); values != j.end() && values->is_object()) {
        // Members that are not text are skipped one by one: {"a":"x","b":1} gives only a.
        for (const auto& [key, value] : values->items()) {
            if (value.is_string())
                attributes.values.emplace(QString::fromStdString(key), QString::fromStdString(value.get<std::string>()));
        }
    }
    if (const auto flags = j.find("flags"); flags != j.end() && flags->is_array()) {
        QStringList names;
        for (const auto& flag : *flags) {
            // Unlike in values, one flag that is not text drops the whole list: ["a",2] sets no
            // flags at all. Returning here loses nothing else, because flags are read last.
            if (!flag.is_string())
                return attributes;
            names.append(QString::fromStdString(flag.get<std::string>()));
        }
        attributes.flags = std::move(names);
    }
    return attributes;
}

NotebookCellRow readNotebookCellRow(const RowReader& row)
{
    NotebookCellRow cell;
    cell.id = row.text("id");
    cell.orderKey = row.text("orderKey");
    cell.kind = row.text("kind");
    cell.language = row.optionalText("language");
    cell.executable = row.lenientFlag("executable");
    cell.source = row.optionalText("source").value_or(QString());
    cell.attributes = cellAttributesFromJSON(row.optionalText("attributes"));
    // Rows written before revisions were counted are at their first.
    cell.revision = row.optionalInteger("revision").value_or(1);
    const auto updatedAt = row.optionalText("updatedAt");
    // A missing or unreadable date becomes the earliest timestamp, so the row never counts as
    // newer than a dated one.
    cell.updatedAt = updatedAt ? parseServerDate(*updatedAt).value_or(Timestamp::min()) : Timestamp::min();
    // Any deletedAt that is not NULL marks the cell deleted; its text is not parsed as a date.
    cell.deleted = row.optionalText("deletedAt").has_value();
    cell.collapsed = collapsedFromMetadata(row.optionalText("metadata"));
    return cell;
}

std::optional<QString> collapsedFromMetadata(const std::optional<QString>& text)
{
    const json::Json metadata = notebookJsonColumn(text);
    if (!metadata.is_object())
        return std::nullopt;
    const auto collapsed = metadata.find("collapsed");
    if (collapsed == metadata.end() || !collapsed->is_string())
        return std::nullopt;
    // The word is not checked here: an unknown one is kept, and outputCollapsed() is then false.
    return QString::fromStdString(collapsed->get<std::string>());
}

bool NotebookCellRow::outputCollapsed() const
{
    // An absent value equals neither word, so the output counts as open.
    return collapsed == QLatin1String("output") || collapsed == QLatin1String("both");
}

QString kindLabel(const NotebookCellRow& cell)
{
    if (cell.kind == QLatin1String("markdown"))
        return QStringLiteral("Text");
    if (cell.kind == QLatin1String("chart"))
        return QStringLiteral("Chart");
    if (cell.kind == QLatin1String("data"))
        return QStringLiteral("Data");
    if (cell.kind == QLatin1String("math"))
        return QStringLiteral("Math");
    // Python, SQL and any kind not named above.
    return QStringLiteral("Code");
}

QString editorLanguage(const NotebookCellRow& cell)
{
    // For these kinds the kind's name is also the language's name.
    if (cell.kind == QLatin1String("python") || cell.kind == QLatin1String("sql") || cell.kind == QLatin1String("markdown"))
        return cell.kind;
    if (cell.kind == QLatin1String("chart"))
        return QStringLiteral("json");
    if (cell.kind == QLatin1String("math"))
        return QStringLiteral("latex");
    // A data cell is highlighted only when its format is "json". With "csv" or no format the
    // result is empty, even if the row has a language.
    if (cell.kind == QLatin1String("data")) {
        const auto format = cell.attributes.values.find(QStringLiteral("format"));
        return format != cell.attributes.values.end() && format->second == QLatin1String("json") ? QStringLiteral("json")
                                                                                                  : QString();
    }
    // Only a kind not handled above uses the language column.
    return cell.language.value_or(QString());
}

} // namespace keldra
