#pragma once

#include "devserver/ShapeLog.h"

#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra::devserver {

class Store;

// Creates the memory tables when missing, adds the columns later versions brought to an older data
// folder and seeds the demo memories into an empty table: "mem-demo-1", a meeting with its
// transcript over both speakers, minutes, an edited transcript, notes, participants and a calendar
// link, and "mem-demo-2", a text note.
void ensureMemoryTables(SQLite::Database& db);

// The memory's seven detail columns as the shape serves them ("rawOutput", "editedOutput", "output",
// "meeting" with the memory's participants under "attendees", "file", "data", "userNotes") and
// `detailVersion`, their fingerprint (none while every detail column is NULL). Empty when there is
// no such memory.
ShapeLog::Row memoryDetailColumns(SQLite::Database& db, const std::string& memoryId);

// The memory's shape row takes the changed columns, the memory's modification time and its detail
// columns with their version, as a real backend's replication sends them. A row the shape lacks
// stays out.
void mirrorMemoryChange(Store& store, ShapeLog& shapes, const std::string& userId, const std::string& memoryId,
    ShapeLog::Row changes);

// Transcript segments ({"startSeconds","endSeconds","text"}, as the "output" column holds them) as
// the raw caption lines "[HH:MM:SS.mmm --> HH:MM:SS.mmm] text" of the "rawOutput" column, in JSON.
std::string captionLines(const nlohmann::ordered_json& segments);

// Capture inputs as the program keeps them in its own rows: the members of every object in ascending
// key order, no white space, "/" escaped as "\/".
std::string captureInputsText(const nlohmann::ordered_json& inputs);

// The user's memories as rows of the shape service's "Transcript" table, so that every listed
// memory opens and its edits come back over sync.
std::vector<ShapeLog::Row> memoryShapeRows(Store& store, const std::string& userId);

} // namespace keldra::devserver
