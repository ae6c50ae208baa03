/*
 * Copies a message row into a MessageRecord by column name, leaving dates and JSON as the text
 * they are stored as.
 */
#include "MessageRecord.h"

#include "RowReader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

MessageRecord MessageRecord::fromRow(SQLite::Statement& row)
{
    return fromRow(RowReader(row));
}

MessageRecord MessageRecord::fromRow(const RowReader& in)
{
    MessageRecord record;
    // Here text() reads the columns that must hold a value and optionalText() those that may be
    // empty. When a field changes between plain and optional, its call has to change with it, or a
    // NULL would be refused or lost.
    record.id = in.text("id");
    record.detailVersion = in.optionalText("detailVersion");
    record.type = in.text("type");
    record.subtype = in.optionalText("subtype");
    record.sender = in.text("sender");
    record.date = in.text("date");
    record.query = in.optionalText("query");
    record.queryOptions = in.optionalText("queryOptions");
    record.sources = in.optionalText("sources");
    record.transcriptId = in.optionalText("transcriptId");
    record.conversationId = in.optionalText("conversationId");
    record.data = in.optionalText("data");
    record.processingStatus = in.optionalText("processingStatus");
    record.progress = in.optionalText("progress");
    record.createdAt = in.text("createdAt");
    record.updatedAt = in.text("updatedAt");
    record.deletedAt = in.optionalText("deletedAt");
    return record;
}

} // namespace keldra
