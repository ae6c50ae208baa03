#include "ThreadRecord.h"

#include "RowReader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

ThreadRecord ThreadRecord::fromRow(SQLite::Statement& row)
{
    return fromRow(RowReader(row));
}

ThreadRecord ThreadRecord::fromRow(const RowReader& in)
{
    ThreadRecord record;
    record.id = in.text("id");
    record.detailVersion = in.optionalText("detailVersion");
    record.subject = in.text("subject");
    record.summary = in.optionalText("summary");
    record.messageCount = in.integer("messageCount");
    record.ttsStatus = in.text("ttsStatus");
    record.nodes = in.optionalText("nodes");
    record.data = in.optionalText("data");
    record.metadata = in.optionalText("metadata");
    record.date = in.optionalText("date");
    record.isFavorite = in.flag("isFavorite");
    record.workspaceId = in.optionalText("workspaceId");
    record.processingStatus = in.optionalText("processingStatus");
    record.progress = in.optionalText("progress");
    record.createdAt = in.text("createdAt");
    record.updatedAt = in.text("updatedAt");
    record.deletedAt = in.optionalText("deletedAt");
    record.listSection = in.text("listSection");
    record.icon = in.optionalText("icon");
    record.newEmailCount = in.integer("newEmailCount");
    return record;
}

} // namespace keldra
