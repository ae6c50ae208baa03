#pragma once

#include <QString>

#include <array>
#include <optional>

namespace SQLite {
class Statement;
}

namespace keldra {

class RowReader;

// One row of the local "asset" table as the shape sync wrote it.
// Every field keeps the column's raw value: timestamps stay server text (parseServerDate reads them)
// and object or array columns stay JSON text.
struct AssetRecord {
    static constexpr const char* databaseTableName = "asset";
    // The coding keys: the field names in field order, which are also the column names.
    static constexpr std::array<const char*, 24> columnNames{
        "id",
        "detailVersion",
        "assetType",
        "title",
        "summary",
        "content",
        "contentHistory",
        "data",
        "attachments",
        "tags",
        "isFavorite",
        "workspaceId",
        "conversationId",
        "taskId",
        "actionId",
        "threadId",
        "draftState",
        "packetSummary",
        "workSummary",
        "processingStatus",
        "progress",
        "createdAt",
        "updatedAt",
        "deletedAt",
    };

    QString id;
    std::optional<QString> detailVersion;
    QString assetType;
    QString title;
    std::optional<QString> summary;
    std::optional<QString> content;
    std::optional<QString> contentHistory;
    std::optional<QString> data;
    std::optional<QString> attachments;
    std::optional<QString> tags;
    bool isFavorite = false;
    std::optional<QString> workspaceId;
    std::optional<QString> conversationId;
    std::optional<QString> taskId;
    std::optional<QString> actionId;
    std::optional<QString> threadId;
    std::optional<QString> draftState;
    std::optional<QString> packetSummary;
    std::optional<QString> workSummary;
    std::optional<QString> processingStatus;
    std::optional<QString> progress;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> deletedAt;

    // Maps the statement's current row by column name. A required column that is missing or NULL
    // throws DecodingError; an optional one that is missing or NULL reads as no value.
    static AssetRecord fromRow(SQLite::Statement& row);
    // The same through a reader kept for every row of one statement, which looks the columns up once.
    static AssetRecord fromRow(const RowReader& in);

    bool operator==(const AssetRecord&) const = default;
};

} // namespace keldra
