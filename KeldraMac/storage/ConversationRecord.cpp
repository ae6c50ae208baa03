/*
 * Builds a conversation record from one result row, reading each column by name through a
 * RowReader, so the order of columns in the query does not matter.
 */
#include "ConversationRecord.h"

#include "RowReader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

ConversationRecord ConversationRecord::fromRow(SQLite::Statement& row)
{
    return fromRow(RowReader(row));
}

ConversationRecord ConversationRecord::fromRow(const RowReader& in)
{
    ConversationRecord record;
    // text() reads the columns the table declares NOT NULL and optionalText() those that may be
    // NULL, so a change of a column's nullability must be made here too.
    record.id = in.text("id");
    record.detailVersion = in.optionalText("detailVersion");
    record.name = in.text("name");
    record.editedName = in.optionalText("editedName");
    record.type = in.text("type");
    record.transcriptId = in.optionalText("transcriptId");
    record.memoryId = in.optionalText("memoryId");
    record.workspaceId = in.optionalText("workspaceId");
    record.data = in.optionalText("data");
    record.tags = in.optionalText("tags");
    record.isFavorite = in.flag("isFavorite");
    record.processingStatus = in.optionalText("processingStatus");
    record.progress = in.optionalText("progress");
    record.createdAt = in.text("createdAt");
    record.updatedAt = in.text("updatedAt");
    record.deletedAt = in.optionalText("deletedAt");
    return record;
}

} // namespace keldra
