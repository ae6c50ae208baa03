#pragma once

#include <QString>

#include <array>
#include <optional>

namespace SQLite {
class Statement;
class Database;
}

namespace keldra {

class RowReader;

// One memory row of the local "transcript" table: synced, or the local row of a recording in progress.
// Every field keeps the column's raw value: timestamps stay server text (parseServerDate reads them)
// and object or array columns stay JSON text.
struct TranscriptRecord {
    static constexpr const char* databaseTableName = "transcript";
    // The coding keys: the field names in field order, which are also the column names.
    static constexpr std::array<const char*, 28> columnNames{
        "id",
        "detailVersion",
        "name",
        "editedName",
        "date",
        "status",
        "summary",
        "duration",
        "eventId",
        "fileExists",
        "isDeleted",
        "isFavorite",
        "notionMeetingId",
        "userNotes",
        "captureType",
        "captureInputs",
        "file",
        "rawOutput",
        "editedOutput",
        "output",
        "meeting",
        "data",
        "processingStatus",
        "progress",
        "workspaceId",
        "createdAt",
        "updatedAt",
        "deletedAt",
    };

    QString id;
    std::optional<QString> detailVersion;
    std::optional<QString> name;
    std::optional<QString> editedName;
    std::optional<QString> date;
    std::optional<QString> status;
    std::optional<QString> summary;
    std::optional<double> duration;
    std::optional<QString> eventId;
    bool fileExists = false;
    bool isDeleted = false;
    bool isFavorite = false;
    std::optional<QString> notionMeetingId;
    std::optional<QString> userNotes;
    std::optional<QString> captureType;
    std::optional<QString> captureInputs;
    std::optional<QString> file;
    std::optional<QString> rawOutput;
    std::optional<QString> editedOutput;
    std::optional<QString> output;
    std::optional<QString> meeting;
    std::optional<QString> data;
    std::optional<QString> processingStatus;
    std::optional<QString> progress;
    std::optional<QString> workspaceId;
    QString createdAt;
    QString updatedAt;
    std::optional<QString> deletedAt;

    // Maps the statement's current row by column name. A required column that is missing or NULL
    // throws DecodingError; an optional one that is missing or NULL reads as no value.
    static TranscriptRecord fromRow(SQLite::Statement& row);
    // The same through a reader kept for every row of one statement, which looks the columns up once.
    static TranscriptRecord fromRow(const RowReader& in);

    // Inserts the row with a value for every column (absent fields as NULL). An existing row with the
    // same id makes it fail with the table's constraint error; nothing is replaced.
    void insert(SQLite::Database& db) const;

    bool operator==(const TranscriptRecord&) const = default;
};

} // namespace keldra
