#pragma once

#include "devserver/ShapeLog.h"

#include <string>

namespace SQLite {
class Database;
}

namespace keldra::devserver {

// A recording reaches the backend before anything created its memory: its first chunk, its notes or
// its commit may be the first write. The first write makes the memory, as a recording under way
// until its commit; an id that another user holds stays theirs.
enum class MemoryClaim { created, existing, foreign };

// Makes the user's recording memory when no memory has the id. The memory tables must exist.
MemoryClaim claimRecordingMemory(SQLite::Database& db, const std::string& userId, const std::string& memoryId,
    const std::string& now);

// A new recording's row as the shape service first serves it.
ShapeLog::Row recordingShapeRow(const std::string& memoryId, const std::string& now);

} // namespace keldra::devserver
