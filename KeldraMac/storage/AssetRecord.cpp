#include "AssetRecord.h"

#include "RowReader.h"

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

AssetRecord AssetRecord::fromRow(SQLite::Statement& row)
{
    return fromRow(RowReader(row));
}

AssetRecord AssetRecord::fromRow(const RowReader& in)
{
    AssetRecord record;
    record.id = in.text("id");
    record.detailVersion = in.optionalText("detailVersion");
    record.assetType = in.text("assetType");
    record.title = in.text("title");
    record.summary = in.optionalText("summary");
    record.content = in.optionalText("content");
    record.contentHistory = in.optionalText("contentHistory");
    record.data = in.optionalText("data");
    record.attachments = in.optionalText("attachments");
    record.tags = in.optionalText("tags");
    record.isFavorite = in.flag("isFavorite");
    record.workspaceId = in.optionalText("workspaceId");
    record.conversationId = in.optionalText("conversationId");
    record.taskId = in.optionalText("taskId");
    record.actionId = in.optionalText("actionId");
    record.threadId = in.optionalText("threadId");
    record.draftState = in.optionalText("draftState");
    record.packetSummary = in.optionalText("packetSummary");
    record.workSummary = in.optionalText("workSummary");
    record.processingStatus = in.optionalText("processingStatus");
    record.progress = in.optionalText("progress");
    record.createdAt = in.text("createdAt");
    record.updatedAt = in.text("updatedAt");
    record.deletedAt = in.optionalText("deletedAt");
    return record;
}

} // namespace keldra
