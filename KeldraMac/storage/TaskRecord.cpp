#include "TaskRecord.h"

#include "RowReader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

TaskRecord TaskRecord::fromRow(SQLite::Statement& row)
{
    return fromRow(RowReader(row));
}

TaskRecord TaskRecord::fromRow(const RowReader& in)
{
    TaskRecord record;
    record.id = in.text("id");
    record.detailVersion = in.optionalText("detailVersion");
    record.name = in.text("name");
    record.contentHash = in.optionalText("contentHash");
    record.description = in.optionalText("description");
    record.status = in.text("status");
    record.priority = in.optionalText("priority");
    record.tags = in.optionalText("tags");
    record.dueDate = in.optionalText("dueDate");
    record.completedAt = in.optionalText("completedAt");
    record.isFavorite = in.flag("isFavorite");
    record.memoryId = in.optionalText("memoryId");
    record.transcriptId = in.optionalText("transcriptId");
    record.workspaceId = in.optionalText("workspaceId");
    record.data = in.optionalText("data");
    record.processingStatus = in.optionalText("processingStatus");
    record.progress = in.optionalText("progress");
    record.generation = in.integer("generation");
    record.createdAt = in.text("createdAt");
    record.updatedAt = in.text("updatedAt");
    record.deletedAt = in.optionalText("deletedAt");
    return record;
}

} // namespace keldra
