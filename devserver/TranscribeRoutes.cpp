/*
 * Serves a recording's two POST routes and reads back what they kept. A chunk request is checked
 * in full, then its audio, headers and scripted text go into transcribed_chunks; a commit request
 * later takes the sent lines, or builds them from those kept chunks, and writes them to the
 * memory's row. Both claim the memory before writing and do so in the same transaction, so a
 * foreign memory ends in a 404 with nothing stored. Shape rows are sent after the database call
 * has returned, first the new recording's row if the claim created it, then the committed one.
 */
#include "devserver/TranscribeRoutes.h"

#include "devserver/MemoryRows.h"
#include "devserver/RecordingMemory.h"
#include "devserver/RequestBody.h"
#include "devserver/Router.h"
#include "devserver/ShapeLog.h"
#include "devserver/Store.h"
#include "devserver/WavChunk.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace keldra::devserver {

namespace {

using nlohmann::ordered_json;

// Below this level a chunk holds no speech and is heard as "".
constexpr double silenceDBFS = -60.0;

// IF NOT EXISTS lets this run against a database that already has the tables. The chunk key spans
// user, memory, session and chunk id: a resend within one session replaces its row, while the same
// chunk id from another session adds a second row that readers must reckon with.
constexpr const char* chunkSchema = R"sql(
CREATE TABLE IF NOT EXISTS transcribed_chunks (
    user_id TEXT NOT NULL,
    memory_id TEXT NOT NULL,
    session_id TEXT NOT NULL,
    chunk_id TEXT NOT NULL,
    chunk_index INTEGER NOT NULL,
    chunk_start REAL NOT NULL,
    chunk_end REAL NOT NULL,
    headers TEXT NOT NULL,
    audio BLOB NOT NULL,
    transcript TEXT NOT NULL,
    PRIMARY KEY (user_id, memory_id, session_id, chunk_id)
);
CREATE TABLE IF NOT EXISTS memory_commits (
    memory_id TEXT PRIMARY KEY REFERENCES memories(id) ON DELETE CASCADE,
    raw_output TEXT NOT NULL,
    committed_at TEXT NOT NULL
);
)sql";

// The chunk as its headers describe it.
struct ChunkHeaders {
    std::string memoryId;
    std::string sessionId;
    std::string chunkId;
    // Taken from the digits in chunkId, not from a header of its own.
    int index = 0;
    // Seconds into the recording; chunkHeaders lets through only 0 <= start <= end.
    double start = 0;
    double end = 0;
};

// Parses a number only if it fills the whole text: "1.5" gives 1.5, while "", "1.5s" and " 1.5"
// give none. from_chars ignores the locale, so the decimal point stays a point everywhere.
std::optional<double> decimal(const std::string& text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also accepts "inf" and "nan", which would slip past the range checks or spoil the
    // timestamps, so they are refused here.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// "chunk-" and a decimal index.
std::optional<int> chunkIndex(const std::string& chunkId)
{
    constexpr std::string_view prefix = "chunk-";
    // The prefix alone has no digits to parse.
    if (!chunkId.starts_with(prefix) || chunkId.size() == prefix.size())
        return std::nullopt;
    int index = 0;
    const char* first = chunkId.data() + prefix.size();
    const auto [end, error] = std::from_chars(first, chunkId.data() + chunkId.size(), index);
    // "chunk-12" gives 12. "chunk-12a" stops before the end, "chunk--1" parses as -1 and a number
    // too large for int reports an error, so all three give none. Leading zeros pass: "chunk-007"
    // and "chunk-7" are different ids with the same index.
    if (error != std::errc() || end != chunkId.data() + chunkId.size() || index < 0)
        return std::nullopt;
    return index;
}

// Gathers and checks the describing headers as one unit: a single bad one yields none, so callers
// never see a half-filled chunk. httplib returns an empty string for an absent header, which the
// checks below refuse just like an empty one.
std::optional<ChunkHeaders> chunkHeaders(const httplib::Request& http)
{
    // The braces fill the first three members in their declared order, so reordering the struct
    // would mix up the ids.
    ChunkHeaders chunk{http.get_header_value("X-Memory-Id"), http.get_header_value("X-Session-Id"),
        http.get_header_value("X-Chunk-Id")};
    const auto index = chunkIndex(chunk.chunkId);
    const auto start = decimal(http.get_header_value("X-Chunk-Start"));
    const auto end = decimal(http.get_header_value("X-Chunk-End"));
    // A chunk of no length, with end equal to start, is accepted.
    if (chunk.memoryId.empty() || chunk.sessionId.empty() || !index || !start || !end || *start < 0 || *end < *start)
        return std::nullopt;
    chunk.index = *index;
    chunk.start = *start;
    chunk.end = *end;
    return chunk;
}

// Compares header names without regard to ASCII case; names of different length are unequal. The
// lambda takes unsigned char because std::tolower is undefined for negative values.
bool sameName(std::string_view a, std::string_view b)
{
    return std::ranges::equal(a, b, [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

// The headers worth keeping: never the bearer token, nor the connection's addresses httplib adds.
std::string keptHeaders(const httplib::Request& http)
{
    // An array of [name, value] pairs rather than an object, because a header may occur more than
    // once and an object would keep one value per name. transcribedChunks reads this same form
    // back.
    ordered_json headers = ordered_json::array();
    for (const auto& [name, value] : http.headers) {
        // A client may write Authorization in any letter case, hence sameName; the other four are
        // httplib's own names with a fixed spelling.
        if (sameName(name, "Authorization") || name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR"
            || name == "LOCAL_PORT")
            continue;
        headers.push_back(ordered_json::array({name, value}));
    }
    return headers.dump();
}

// The first chunk of a recording makes its memory, so that a recording cut short is still known.
Reply transcribe(Store& store, ShapeLog& shapes, const TranscriptScript& script, const RouteRequest& request)
{
    const auto chunk = chunkHeaders(request.http);
    if (!chunk)
        return errorReply(400, "Missing or invalid chunk headers", "BAD_REQUEST");
    const auto wav = WavChunk::parse(request.http.body);
    if (!wav)
        return errorReply(400, "Audio must be a 16-bit mono 16 kHz WAV file", "INVALID_AUDIO");
    // The comparison is strict: a chunk at -72 dBFS is answered with "", one at exactly -60 still
    // gets the script's text. The silent chunk is stored all the same, with its empty transcript.
    const std::string transcript = wav->levelDBFS() < silenceDBFS ? std::string() : script.textFor(chunk->index);
    const std::string now = internetNow();
    const MemoryClaim claim = store.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        // The claim shares the transaction with the insert, so a memory made for this chunk and
        // the chunk itself are stored together or not at all.
        const MemoryClaim claimed = claimRecordingMemory(db, request.userId, chunk->memoryId, now);
        // Leaving without commit rolls the transaction back when it is destroyed.
        if (claimed == MemoryClaim::foreign)
            return claimed;
        // REPLACE deletes the old row and inserts a new one, which gets a rowid above those of the
        // other rows. chunkLines relies on that to find the latest send; an UPDATE in place would
        // keep the old rowid and break it.
        SQLite::Statement keep(db,
            "INSERT OR REPLACE INTO transcribed_chunks (user_id, memory_id, session_id, chunk_id, chunk_index, "
            "chunk_start, chunk_end, headers, audio, transcript) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
        keep.bind(1, request.userId);
        keep.bind(2, chunk->memoryId);
        keep.bind(3, chunk->sessionId);
        keep.bind(4, chunk->chunkId);
        keep.bind(5, chunk->index);
        keep.bind(6, chunk->start);
        keep.bind(7, chunk->end);
        // bind copies the text, so the temporary string may end with this statement.
        keep.bind(8, keptHeaders(request.http));
        // Bound with its length as a blob, since WAV data contains zero bytes.
        keep.bind(9, request.http.body.data(), static_cast<int>(request.http.body.size()));
        keep.bind(10, transcript);
        keep.exec();
        transaction.commit();
        return claimed;
    });
    if (claim == MemoryClaim::foreign)
        return errorReply(404, "Memory not found", "NOT_FOUND");
    // Later chunks of the same memory find it already there and send no second row.
    if (claim == MemoryClaim::created)
        shapes.upsert(request.userId, "Transcript", recordingShapeRow(chunk->memoryId, now));
    return jsonReply(200, ordered_json{{"transcript", transcript}, {"chunkId", chunk->chunkId}});
}

// "HH:MM:SS.mmm", milliseconds truncated.
std::string timestampText(double seconds)
{
    // A negative time counts as 0. As an example, 62.5 seconds become 62500 ms, which split into 0
    // hours, 1 minute, 2 seconds and 500 ms: "00:01:02.500". Hours are not wrapped, so 100 hours
    // print as "100:00:00.000".
    const auto millis = static_cast<long long>(std::max(0.0, seconds) * 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", millis / 3600000, millis / 60000 % 60,
        millis / 1000 % 60, millis % 1000);
    return text;
}

// The kept chunks' texts as saved lines, in chunk order; silent chunks and chunks from the trim on
// are left out. A chunk sent again counts once, as last sent.
ordered_json chunkLines(SQLite::Database& db, const std::string& userId, const std::string& memoryId,
    std::optional<double> trimFrom)
{
    // With max() as the only aggregate, SQLite takes the plain columns from the row holding the
    // maximum, here the latest insert. Without max(rowid) the row picked from a group would be
    // arbitrary. Grouping is by index and not by session, so the same index sent in two sessions
    // also gives one line.
    SQLite::Statement chunks(db,
        "SELECT chunk_start, chunk_end, transcript, max(rowid) FROM transcribed_chunks WHERE user_id = ? "
        "AND memory_id = ? GROUP BY chunk_index ORDER BY chunk_index");
    chunks.bind(1, userId);
    chunks.bind(2, memoryId);
    ordered_json lines = ordered_json::array();
    while (chunks.executeStep()) {
        const double start = chunks.getColumn(0).getDouble();
        // Only the start decides: with a trim at 30, a chunk from 25 to 35 stays whole, with its
        // end unchanged, and one starting at 30 is dropped.
        if ((trimFrom && start >= *trimFrom) || chunks.getColumn(2).getString().empty())
            continue;
        lines.push_back('[' + timestampText(start) + " --> " + timestampText(chunks.getColumn(1).getDouble())
            + "] " + chunks.getColumn(2).getString());
    }
    return lines;
}

// Whole seconds up to the end of the last saved line ("[00:00:00.000 --> 00:01:02.500] ..."), which
// is how long the memory lasts as the list shows it; none when no line carries a time.
std::optional<long long> spokenSeconds(const ordered_json& lines)
{
    // Lines sent by the client need not carry times, so the search runs backwards until one does.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
        if (!line->is_string())
            continue;
        const std::string& text = line->get_ref<const std::string&>();
        const std::size_t arrow = text.find(" --> ");
        unsigned hours = 0, minutes = 0, seconds = 0;
        // The 5 skips " --> ". For "00:01:02.500" the scan reads 0, 1 and 2 and stops before the
        // fraction, giving 62. All three numbers must be read, or an earlier line is tried.
        if (arrow != std::string::npos
            && std::sscanf(text.c_str() + arrow + 5, "%2u:%2u:%2u", &hours, &minutes, &seconds) == 3)
            return (hours * 60LL + minutes) * 60 + seconds;
    }
    return std::nullopt;
}

// True when the member is absent, null or passes the given type test. Since null passes, readers
// of these members must test the type again before taking a value.
bool isOptionalOf(const ordered_json& body, const char* key, bool (ordered_json::*is)() const)
{
    const auto it = body.find(key);
    return it == body.end() || it->is_null() || ((*it).*is)();
}

// Checks the shape of the whole body before anything is written. Once it holds, memoryId is a
// non-empty string and may be read without a further test. Lines may be missing, in which case the
// kept chunks supply them.
bool isCommit(const ordered_json& body)
{
    const auto memoryId = body.find("memoryId");
    const auto action = body.find("action");
    const auto lines = body.find("lines");
    return memoryId != body.end() && memoryId->is_string() && !memoryId->get_ref<const std::string&>().empty()
        && action != body.end() && *action == "commit"
        && (lines == body.end() || lines->is_null() || isStringList(*lines))
        && isOptionalOf(body, "captureType", &ordered_json::is_string)
        && isOptionalOf(body, "captureInputs", &ordered_json::is_object)
        && isOptionalOf(body, "recordingStart", &ordered_json::is_string)
        && isOptionalOf(body, "trimFromSeconds", &ordered_json::is_number)
        && isOptionalOf(body, "file", &ordered_json::is_object) && isOptionalOf(body, "session", &ordered_json::is_object)
        && isOptionalOf(body, "activity", &ordered_json::is_array) && isOptionalOf(body, "words", &ordered_json::is_array);
}

// Absent, null and non-string members all give none, which leaves the stored value as it was.
std::optional<std::string> textMember(const ordered_json& body, const char* key)
{
    const auto it = body.find(key);
    return it != body.end() && it->is_string() ? std::optional(it->get<std::string>()) : std::nullopt;
}

std::optional<std::string> committedFile(const ordered_json& body)
{
    const auto it = body.find("file");
    return it != body.end() && it->is_object() ? std::optional(it->dump()) : std::nullopt;
}

// Both the table and the shape row take their text from here, so the two stay alike.
std::optional<std::string> committedInputs(const ordered_json& body)
{
    const auto it = body.find("captureInputs");
    return it != body.end() && it->is_object() ? std::optional(captureInputsText(*it)) : std::nullopt;
}

// The memory's row changes of one commit, as the shape service sends them.
ShapeLog::Row committedRow(const ordered_json& body, const std::string& rawOutput, const std::string& now)
{
    // Indexing a const object needs the key to exist; isCommit has made sure of memoryId.
    ShapeLog::Row row{{"id", body["memoryId"].get<std::string>()}, {"rawOutput", rawOutput}, {"status", "done"},
        {"processingStatus", "completed"}, {"updatedAt", now}};
    // A column left out of the row is one this commit says nothing about; setting it to null would
    // be a change.
    if (const auto captureType = textMember(body, "captureType"))
        row["captureType"] = *captureType;
    if (const auto captureInputs = committedInputs(body))
        row["captureInputs"] = *captureInputs;
    return row;
}

// The same commit sent again writes the same transcript: the row is replaced, never added to.
Reply commitTranscript(Store& store, ShapeLog& shapes, const RouteRequest& request)
{
    const auto body = objectBody(request);
    if (!body || !isCommit(*body))
        return badRequest();
    const std::string memoryId = (*body)["memoryId"].get<std::string>();
    // One time serves the claim, the commit, the memory and the shape rows, so they agree.
    const std::string now = internetNow();
    std::optional<double> trimFrom;
    // isCommit lets null through, which means no trim.
    if (body->contains("trimFromSeconds") && (*body)["trimFromSeconds"].is_number())
        trimFrom = (*body)["trimFromSeconds"].get<double>();
    // Declared outside the lambda because the reply and the shape rows need both results after the
    // transaction has ended.
    MemoryClaim claim = MemoryClaim::foreign;
    ordered_json lines;
    store.withDatabase([&](SQLite::Database& db) {
        SQLite::Transaction transaction(db);
        claim = claimRecordingMemory(db, request.userId, memoryId, now);
        if (claim == MemoryClaim::foreign)
            return;
        // An empty array counts as sent and commits an empty transcript; only absent or null lines
        // fall back to the kept chunks. The trim applies to that fallback alone, sent lines are
        // stored as they come.
        lines = body->contains("lines") && (*body)["lines"].is_array() ? (*body)["lines"]
                                                                       : chunkLines(db, request.userId, memoryId, trimFrom);
        SQLite::Statement commit(db,
            "INSERT OR REPLACE INTO memory_commits (memory_id, raw_output, committed_at) VALUES (?, ?, ?)");
        commit.bind(1, memoryId);
        commit.bind(2, lines.dump());
        commit.bind(3, now);
        commit.exec();
        // Each coalesce keeps the stored column when its parameter is null, so a commit without a
        // capture type, inputs, file or known duration does not wipe them.
        SQLite::Statement memory(db,
            "UPDATE memories SET status = 'done', capture_type = coalesce(?, capture_type), "
            "capture_inputs = coalesce(?, capture_inputs), updated_at = ?, raw_output = ?, "
            "duration_seconds = coalesce(?, duration_seconds), file = coalesce(?, file) WHERE id = ?");
        bindOptional(memory, 1, textMember(*body, "captureType"));
        bindOptional(memory, 2, committedInputs(*body));
        memory.bind(3, now);
        memory.bind(4, lines.dump());
        // With no time found the parameter stays unbound, which SQLite treats as null, and the old
        // duration survives.
        if (const auto spoken = spokenSeconds(lines))
            memory.bind(5, static_cast<int64_t>(*spoken));
        bindOptional(memory, 6, committedFile(*body));
        memory.bind(7, memoryId);
        memory.exec();
        transaction.commit();
    });
    if (claim == MemoryClaim::foreign)
        return errorReply(404, "Memory not found", "NOT_FOUND");
    // The new memory's row goes out before the committed one that builds on it.
    if (claim == MemoryClaim::created)
        shapes.upsert(request.userId, "Transcript", recordingShapeRow(memoryId, now));
    ShapeLog::Row committed = committedRow(*body, lines.dump(), now);
    if (const auto spoken = spokenSeconds(lines))
        committed["duration"] = std::to_string(*spoken);
    // Runs after the commit above, so the columns are read from the updated tables. A column of
    // the same name replaces the value set by committedRow.
    store.withDatabase([&](SQLite::Database& db) {
        for (auto& [column, value] : memoryDetailColumns(db, memoryId))
            committed[column] = std::move(value);
    });
    shapes.upsert(request.userId, "Transcript", committed);
    return jsonReply(200, ordered_json{{"success", true}, {"committedCount", lines.size()}, {"message", "Committed"}});
}

} // namespace

// When a name was sent more than once, the first kept value is returned.
std::optional<std::string> TranscribedChunk::header(const std::string& name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

// Unlike chunkLines this returns each stored row, silent chunks and the same index from several
// sessions included. Rows with equal index come in the order they were inserted.
std::vector<TranscribedChunk> transcribedChunks(Store& store, const std::string& memoryId)
{
    return store.withDatabase([&](SQLite::Database& db) {
        SQLite::Statement rows(db,
            "SELECT session_id, chunk_id, headers, audio, transcript FROM transcribed_chunks WHERE memory_id = ? "
            "ORDER BY chunk_index, rowid");
        rows.bind(1, memoryId);
        std::vector<TranscribedChunk> chunks;
        while (rows.executeStep()) {
            // Only the two ids are set here; the remaining members start empty and are filled
            // below.
            TranscribedChunk chunk{rows.getColumn(0).getString(), rows.getColumn(1).getString()};
            for (const auto& pair : ordered_json::parse(rows.getColumn(2).getString()))
                chunk.headers.emplace_back(pair[0].get<std::string>(), pair[1].get<std::string>());
            const SQLite::Column audio = rows.getColumn(3);
            // The length is passed because the bytes may contain zeros, and the copy is made now
            // because the blob pointer does not outlive the next step.
            chunk.audio.assign(static_cast<const char*>(audio.getBlob()), static_cast<std::size_t>(audio.getBytes()));
            chunk.transcript = rows.getColumn(4).getString();
            chunks.push_back(std::move(chunk));
        }
        return chunks;
    });
}

// Changes the answer for indexes without a text of their own; scripted chunk texts stay. The lock
// lets a test change the script while a request is reading it.
void TranscriptScript::setFixedText(std::string text)
{
    std::lock_guard lock(mutex_);
    fixedText_ = std::move(text);
}

void TranscriptScript::setChunkText(int chunkIndex, std::string text)
{
    std::lock_guard lock(mutex_);
    chunkTexts_[chunkIndex] = std::move(text);
}

// Returns a copy made under the lock, so a later change of the script cannot touch a text already
// handed out. An index scripted with "" answers "" and not the fixed text.
std::string TranscriptScript::textFor(int chunkIndex) const
{
    std::lock_guard lock(mutex_);
    const auto scripted = chunkTexts_.find(chunkIndex);
    return scripted != chunkTexts_.end() ? scripted->second : fixedText_;
}

// The handlers hold references to the store, the shape log and the script, so all three must
// outlive the router's use of them. The tables are made before the routes are added, so no request
// can reach a handler without them.
void addTranscribeRoutes(Router& router, Store& store, ShapeLog& shapes, const TranscriptScript& script)
{
    store.withDatabase([](SQLite::Database& db) { db.exec(chunkSchema); });
    router.add("POST", "/api/private/transcribe", true,
        [&store, &shapes, &script](const RouteRequest& request) { return transcribe(store, shapes, script, request); });
    router.add("POST", "/api/private/transcribe-manage", true,
        [&store, &shapes](const RouteRequest& request) { return commitTranscript(store, shapes, request); });
}

} // namespace keldra::devserver
