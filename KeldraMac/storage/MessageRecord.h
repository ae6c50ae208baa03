#pragma once

#include <QString>

#include <array>
#include <optional>

namespace SQLite {
class Statement;
}

namespace keldra {

class RowReader;

// One chat message row of the local "message" table as the shape sync wrote it.
// Every field keeps the column's raw value: timestamps stay server text (parseServerDate reads them)
// and object or array columns stay JSON text.
struct MessageRecord {
    static constexpr const char* databaseTableName = "message";
    // The coding keys: the field names in field order, which are also the column names.
    static constexpr std::array<const char*, 17> columnNames{
        "id",
        "detailVersion",
        "type",
        "subtype",
        "sender",
        "date",
        "query",
        "queryOptions",
        "sources",
        "transcriptId",
        "conversationId",
        "data",
        "processingStatus",
        "progress",
        "createdAt",
        "updatedAt",
        "deletedAt",
    };

    QString id;
    std::optional<QString> detailVersion;
    QString type;
    std::optional<QString> subtype;
    QString sender;
    QString date;
    std::optional<QString> query;
    std::optional<QString> queryOptions;
    std::optional<QString> sources;
    std::optional<QString> transcriptId;
    std::optional<QString> conversationId;
    std::optional<QString> data;
    std::optional<QString> processingStatus;
    std::optional<QString> progress;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> deletedAt;

    // Maps the statement's current row by column name. A required column that is missing or NULL
    // throws DecodingError; an optional one that is missing or NULL reads as no value.
    static MessageRecord fromRow(SQLite::Statement& row);
    // The same through a reader kept for every row of one statement, which looks the columns up once.
    static MessageRecord fromRow(const RowReader& in);

    bool operator==(const MessageRecord&) const = default;
};

} // namespace keldra
