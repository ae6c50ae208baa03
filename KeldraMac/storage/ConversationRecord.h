#pragma once

#include <QString>

#include <array>
#include <optional>

namespace SQLite {
class Statement;
}

namespace keldra {

class RowReader;

// One chat conversation row of the local "conversation" table as the shape sync wrote it.
// Every field keeps the column's raw value: timestamps stay server text (parseServerDate reads them)
// and object or array columns stay JSON text.
struct ConversationRecord {
    static constexpr const char* databaseTableName = "conversation";
    // The coding keys: the field names in field order, which are also the column names.
    static constexpr std::array<const char*, 16> columnNames{
        "id",
        "detailVersion",
        "name",
        "editedName",
        "type",
        "transcriptId",
        "memoryId",
        "workspaceId",
        "data",
        "tags",
        "isFavorite",
        "processingStatus",
        "progress",
        "createdAt",
        "updatedAt",
        "deletedAt",
    };

    QString id;
    std::optional<QString> detailVersion;
    QString name;
    std::optional<QString> editedName;
    QString type;
    std::optional<QString> transcriptId;
    std::optional<QString> memoryId;
    std::optional<QString> workspaceId;
    std::optional<QString> data;
    std::optional<QString> tags;
    bool isFavorite = false;
    std::optional<QString> processingStatus;
    std::optional<QString> progress;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> deletedAt;

    // Maps the statement's current row by column name. A required column that is missing or NULL
    // throws DecodingError; an optional one that is missing or NULL reads as no value.
    static ConversationRecord fromRow(SQLite::Statement& row);
    // The same through a reader kept for every row of one statement, which looks the columns up once.
    static ConversationRecord fromRow(const RowReader& in);

    bool operator==(const ConversationRecord&) const = default;
};

} // namespace keldra
