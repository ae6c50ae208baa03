#include "TranscriptRecord.h"

#include "RowReader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

namespace {

void bindText(SQLite::Statement& statement, int index, const QString& value)
{
    statement.bind(index, value.toStdString());
}

void bindText(SQLite::Statement& statement, int index, const std::optional<QString>& value)
{
    if (value)
        bindText(statement, index, *value);
    else
        statement.bind(index);
}

void bindReal(SQLite::Statement& statement, int index, std::optional<double> value)
{
    if (value)
        statement.bind(index, *value);
    else
        statement.bind(index);
}

// The column list comes from the fixed column names, each quoted; values are bound.
std::string insertStatement()
{
    std::string columns;
    std::string placeholders;
    for (const char* column : TranscriptRecord::columnNames) {
        if (!columns.empty()) {
            columns += ", ";
            placeholders += ", ";
        }
        columns.append(1, '"').append(column).append(1, '"');
        placeholders += '?';
    }
    std::string sql = "INSERT INTO \"";
    sql.append(TranscriptRecord::databaseTableName).append("\" (").append(columns);
    sql.append(") VALUES (").append(placeholders).append(")");
    return sql;
}

} // namespace

TranscriptRecord TranscriptRecord::fromRow(SQLite::Statement& row)
{
    return fromRow(RowReader(row));
}

TranscriptRecord TranscriptRecord::fromRow(const RowReader& in)
{
    TranscriptRecord record;
    record.id = in.text("id");
    record.detailVersion = in.optionalText("detailVersion");
    record.name = in.optionalText("name");
    record.editedName = in.optionalText("editedName");
    record.date = in.optionalText("date");
    record.status = in.optionalText("status");
    record.summary = in.optionalText("summary");
    record.duration = in.optionalReal("duration");
    record.eventId = in.optionalText("eventId");
    record.fileExists = in.flag("fileExists");
    record.isDeleted = in.flag("isDeleted");
    record.isFavorite = in.flag("isFavorite");
    record.notionMeetingId = in.optionalText("notionMeetingId");
    record.userNotes = in.optionalText("userNotes");
    record.captureType = in.optionalText("captureType");
    record.captureInputs = in.optionalText("captureInputs");
    record.file = in.optionalText("file");
    record.rawOutput = in.optionalText("rawOutput");
    record.editedOutput = in.optionalText("editedOutput");
    record.output = in.optionalText("output");
    record.meeting = in.optionalText("meeting");
    record.data = in.optionalText("data");
    record.processingStatus = in.optionalText("processingStatus");
    record.progress = in.optionalText("progress");
    record.workspaceId = in.optionalText("workspaceId");
    record.createdAt = in.text("createdAt");
    record.updatedAt = in.text("updatedAt");
    record.deletedAt = in.optionalText("deletedAt");
    return record;
}

void TranscriptRecord::insert(SQLite::Database& db) const
{
    static const std::string sql = insertStatement();
    SQLite::Statement statement(db, sql);
    bindText(statement, 1, id);
    bindText(statement, 2, detailVersion);
    bindText(statement, 3, name);
    bindText(statement, 4, editedName);
    bindText(statement, 5, date);
    bindText(statement, 6, status);
    bindText(statement, 7, summary);
    bindReal(statement, 8, duration);
    bindText(statement, 9, eventId);
    statement.bind(10, fileExists ? 1 : 0);
    statement.bind(11, isDeleted ? 1 : 0);
    statement.bind(12, isFavorite ? 1 : 0);
    bindText(statement, 13, notionMeetingId);
    bindText(statement, 14, userNotes);
    bindText(statement, 15, captureType);
    bindText(statement, 16, captureInputs);
    bindText(statement, 17, file);
    bindText(statement, 18, rawOutput);
    bindText(statement, 19, editedOutput);
    bindText(statement, 20, output);
    bindText(statement, 21, meeting);
    bindText(statement, 22, data);
    bindText(statement, 23, processingStatus);
    bindText(statement, 24, progress);
    bindText(statement, 25, workspaceId);
    bindText(statement, 26, createdAt);
    bindText(statement, 27, updatedAt);
    bindText(statement, 28, deletedAt);
    statement.exec();
}

} // namespace keldra
