#pragma once

#include <QString>

#include <array>
#include <optional>

namespace SQLite {
class Statement;
}

namespace keldra {

class RowReader;

// One row of the local "task" table as the shape sync wrote it.
// Every field keeps the column's raw value: timestamps stay server text (parseServerDate reads them)
// and object or array columns stay JSON text.
struct TaskRecord {
    static constexpr const char* databaseTableName = "task";
    // The coding keys: the field names in field order, which are also the column names.
    static constexpr std::array<const char*, 21> columnNames{
        "id",
        "detailVersion",
        "name",
        "contentHash",
        "description",
        "status",
        "priority",
        "tags",
        "dueDate",
        "completedAt",
        "isFavorite",
        "memoryId",
        "transcriptId",
        "workspaceId",
        "data",
        "processingStatus",
        "progress",
        "generation",
        "createdAt",
        "updatedAt",
        "deletedAt",
    };

    QString id;
    std::optional<QString> detailVersion;
    QString name;
    std::optional<QString> contentHash;
    std::optional<QString> description;
    QString status;
    std::optional<QString> priority;
    std::optional<QString> tags;
    std::optional<QString> dueDate;
    std::optional<QString> completedAt;
    bool isFavorite = false;
    std::optional<QString> memoryId;
    std::optional<QString> transcriptId;
    std::optional<QString> workspaceId;
    std::optional<QString> data;
    std::optional<QString> processingStatus;
    std::optional<QString> progress;
    qint64 generation = 0;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> deletedAt;

    // Maps the statement's current row by column name. A required column that is missing or NULL
    // throws DecodingError; an optional one that is missing or NULL reads as no value.
    static TaskRecord fromRow(SQLite::Statement& row);
    // The same through a reader kept for every row of one statement, which looks the columns up once.
    static TaskRecord fromRow(const RowReader& in);

    bool operator==(const TaskRecord&) const = default;
};

} // namespace keldra
