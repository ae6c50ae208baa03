#pragma once

#include <QString>

#include <array>
#include <optional>

namespace SQLite {
class Statement;
}

namespace keldra {

class RowReader;

// One row of the local "thread" table as the shape sync wrote it.
// Every field keeps the column's raw value: timestamps stay server text (parseServerDate reads them)
// and object or array columns stay JSON text.
struct ThreadRecord {
    static constexpr const char* databaseTableName = "thread";
    // The coding keys: the field names in field order, which are also the column names.
    static constexpr std::array<const char*, 20> columnNames{
        "id",
        "detailVersion",
        "subject",
        "summary",
        "messageCount",
        "ttsStatus",
        "nodes",
        "data",
        "metadata",
        "date",
        "isFavorite",
        "workspaceId",
        "processingStatus",
        "progress",
        "createdAt",
        "updatedAt",
        "deletedAt",
        "listSection",
        "icon",
        "newEmailCount",
    };

    QString id;
    std::optional<QString> detailVersion;
    QString subject;
    std::optional<QString> summary;
    qint64 messageCount = 0;
    QString ttsStatus;
    std::optional<QString> nodes;
    std::optional<QString> data;
    std::optional<QString> metadata;
    std::optional<QString> date;
    bool isFavorite = false;
    std::optional<QString> workspaceId;
    std::optional<QString> processingStatus;
    std::optional<QString> progress;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> deletedAt;
    QString listSection;
    std::optional<QString> icon;
    qint64 newEmailCount = 0;

    // Maps the statement's current row by column name. A required column that is missing or NULL
    // throws DecodingError; an optional one that is missing or NULL reads as no value.
    static ThreadRecord fromRow(SQLite::Statement& row);
    // The same through a reader kept for every row of one statement, which looks the columns up once.
    static ThreadRecord fromRow(const RowReader& in);

    bool operator==(const ThreadRecord&) const = default;
};

} // namespace keldra
