/*
 * Creates a memory row for a recording when its id is free, and builds the matching shape row.
 * Both take the title from one constant and the time from the caller, so passing the same time
 * keeps the two in step.
 */
#include "devserver/RecordingMemory.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

namespace keldra::devserver {

namespace {

constexpr const char* recordingTitle = "Untitled recording";

} // namespace

MemoryClaim claimRecordingMemory(SQLite::Database& db, const std::string& userId, const std::string& memoryId,
    const std::string& now)
{
    SQLite::Statement owner(db, "SELECT user_id FROM memories WHERE id = ?");
    owner.bind(1, memoryId);
    // A row that exists is left unchanged; its owner alone decides between existing and foreign.
    if (owner.executeStep())
        return owner.getColumn(0).getString() == userId ? MemoryClaim::existing : MemoryClaim::foreign;
    SQLite::Statement insert(db,
        "INSERT INTO memories (id, user_id, type, title, status, created_at, updated_at) "
        "VALUES (?, ?, 'meeting', ?, 'recording', ?, ?)");
    insert.bind(1, memoryId);
    insert.bind(2, userId);
    insert.bind(3, recordingTitle);
    insert.bind(4, now);
    insert.bind(5, now);
    insert.exec();
    return MemoryClaim::created;
}

ShapeLog::Row recordingShapeRow(const std::string& memoryId, const std::string& now)
{
    // Flags are texts, not booleans, and deletedAt has no value because a new recording is not
    // deleted.
    return {{"id", memoryId}, {"name", recordingTitle}, {"date", now}, {"status", "recording"},
        {"fileExists", "true"}, {"isDeleted", "false"}, {"isFavorite", "false"}, {"processingStatus", "recording"},
        {"createdAt", now}, {"updatedAt", now}, {"deletedAt", std::nullopt}};
}

} // namespace keldra::devserver
