/*
 * Keeps users, token hashes, threads, recents and stored objects in one SQLite database, with a
 * folder beside it for uploaded bodies. Opening a fresh database creates the tables and fills in
 * demo data in one transaction. The methods that query or write take mutex_ and share the one
 * connection. An object's bytes lie either in its row, after putObject(), or in a file named after
 * its path, after putObjectFile(); a row in storage_object_files tells object() which. Each of the
 * two writers undoes the other's choice, so the last write to a path wins.
 */
#include "devserver/Store.h"

#include "devserver/Crypto.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace keldra::devserver {

namespace {

// Compared with the database's user_version. Raising it alone makes migrate() run the whole schema
// on an older database, where the plain CREATE TABLE statements fail on existing tables; a new
// version needs a step of its own.
constexpr int schemaVersion = 1;

// The references and cascades hold only while foreign_keys is on for the connection. The id in
// recents has no reference to threads because it also names conversations.
constexpr const char* schema = R"sql(
CREATE TABLE users (
    id TEXT PRIMARY KEY,
    name TEXT NOT NULL,
    first_name TEXT,
    last_name TEXT,
    email TEXT,
    picture TEXT
);
CREATE TABLE access_tokens (
    token_sha256 TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE
);
CREATE TABLE threads (
    id TEXT PRIMARY KEY,
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    subject TEXT NOT NULL,
    created_at TEXT NOT NULL
);
CREATE TABLE recents (
    user_id TEXT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
    type TEXT NOT NULL,
    id TEXT NOT NULL,
    title TEXT,
    snippet TEXT,
    message_count INTEGER,
    is_favorite INTEGER NOT NULL DEFAULT 0,
    updated_at TEXT,
    PRIMARY KEY (user_id, id)
);
CREATE TABLE storage_objects (
    path TEXT PRIMARY KEY,
    content_type TEXT NOT NULL,
    bytes BLOB NOT NULL
);
)sql";

// Users go first, as foreign keys are already enforced when this runs. The second user has no
// threads or recents and so shows the empty case.
constexpr const char* seedSQL = R"sql(
INSERT INTO users (id, name, first_name, last_name, email, picture)
VALUES ('demo-user', 'Demo User', 'Demo', 'User', 'demo@keldra.local', NULL),
       ('demo-user-2', 'Second Person', 'Second', 'Person', 'second@keldra.local', NULL);
INSERT INTO threads (id, user_id, subject, created_at) VALUES
    ('thr-demo-1', 'demo-user', 'Quarterly planning', '2025-01-02T03:04:05.678Z'),
    ('thr-demo-2', 'demo-user', 'Hiring a designer', '2025-01-05T09:30:00.000Z'),
    ('thr-demo-3', 'demo-user', 'Office move', '2025-01-08T14:15:42.120Z');
INSERT INTO recents (user_id, type, id, title, snippet, message_count, is_favorite, updated_at) VALUES
    ('demo-user', 'thread', 'thr-demo-1', 'Quarterly planning',
     'Budget review moved to Thursday; slides due Wednesday.', 12, 1, '2025-01-09T08:00:12.345Z'),
    ('demo-user', 'conversation', 'conv-demo-1', 'Ideas for the launch',
     'Three options for the announcement post.', 4, 0, '2025-01-08T17:45:00.000Z'),
    ('demo-user', 'thread', 'thr-demo-3', 'Office move', NULL, NULL, 0, '2025-01-08T14:15:42.120Z');
)sql";

// Uploaded bodies are kept as files beside the database; their objects' rows hold no bytes.
constexpr const char* objectFilesSchema = R"sql(
CREATE TABLE IF NOT EXISTS storage_object_files (
    path TEXT PRIMARY KEY,
    file TEXT NOT NULL,
    sha256 TEXT NOT NULL
);
)sql";

// An empty file gives an empty string; one that cannot be opened throws, so a row without its file
// does not pass for an empty object.
std::string readWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw std::runtime_error("a kept object's file is missing");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The caller must keep the size within an int, as the bind below casts it; putObject() checks this
// and putObjectFile() passes no bytes.
void upsertObject(SQLite::Database& db, const std::string& path, const std::string& contentType, const std::string& bytes)
{
    SQLite::Statement upsert(db,
        "INSERT INTO storage_objects (path, content_type, bytes) VALUES (?, ?, ?) "
        "ON CONFLICT (path) DO UPDATE SET content_type = excluded.content_type, bytes = excluded.bytes");
    upsert.bind(1, path);
    upsert.bind(2, contentType);
    // An empty string still has a non-null data pointer, so SQLite stores a zero-length blob and
    // not NULL, which the column forbids.
    upsert.bind(3, bytes.data(), static_cast<int>(bytes.size()));
    upsert.exec();
}

// Runs while db_ is being initialised: SQLite creates a missing database file but not a missing
// folder, so the folder has to be made first.
std::string databasePath(const std::filesystem::path& dataDir)
{
    std::filesystem::create_directories(dataDir);
    return (dataDir / Store::fileName).string();
}

} // namespace

std::optional<std::string> optionalText(const SQLite::Column& column)
{
    if (column.isNull())
        return std::nullopt;
    return column.getString();
}

// The bind without a value sets NULL, so an empty optional stays distinct from an empty string.
void bindOptional(SQLite::Statement& statement, int index, const std::optional<std::string>& value)
{
    if (value)
        statement.bind(index, *value);
    else
        statement.bind(index);
}

Store::Store(const std::filesystem::path& dataDir)
    : db_(databasePath(dataDir), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
    , objectsDir_(dataDir / "objects")
{
    db_.exec("PRAGMA journal_mode=WAL");
    // SQLite leaves this off by default and does not save it in the file, so it is set at each
    // opening. It has no effect inside a transaction and therefore comes before migrate().
    db_.exec("PRAGMA foreign_keys=ON");
    // Waits up to 5000 ms for a lock held by another connection before a statement fails as busy.
    db_.setBusyTimeout(5000);
    migrate();
    // Kept apart from the version number: with IF NOT EXISTS it also reaches databases already at
    // version 1, for which migrate() returns early.
    db_.exec(objectFilesSchema);
    std::filesystem::create_directories(objectsDir_);
}

void Store::migrate()
{
    // A new database reports 0, so 0 >= 1 is false and the tables are created; at the next start 1
    // >= 1 returns here.
    if (db_.execAndGet("PRAGMA user_version").getInt() >= schemaVersion)
        return;
    // The version number is part of the transaction. If a statement throws, all of it is rolled
    // back, user_version stays at 0 and the next start tries again from an empty database.
    SQLite::Transaction transaction(db_);
    db_.exec(schema);
    seed();
    db_.exec("PRAGMA user_version = " + std::to_string(schemaVersion));
    transaction.commit();
}

void Store::seed()
{
    db_.exec(seedSQL);
}

// Only the token's hash is stored, so a token cannot be read back from the database. Adding a
// known token moves it to the given user; an unknown user breaks the foreign key and throws.
void Store::addToken(const std::string& token, const std::string& userId)
{
    std::lock_guard lock(mutex_);
    SQLite::Statement insert(db_, "INSERT OR REPLACE INTO access_tokens (token_sha256, user_id) VALUES (?, ?)");
    insert.bind(1, crypto::sha256Hex(token));
    insert.bind(2, userId);
    insert.exec();
}

// Removing an unknown token deletes no row and is no error.
void Store::removeToken(const std::string& token)
{
    std::lock_guard lock(mutex_);
    SQLite::Statement remove(db_, "DELETE FROM access_tokens WHERE token_sha256 = ?");
    remove.bind(1, crypto::sha256Hex(token));
    remove.exec();
}

std::optional<std::string> Store::userForToken(const std::string& token) const
{
    std::lock_guard lock(mutex_);
    SQLite::Statement query(db_, "SELECT user_id FROM access_tokens WHERE token_sha256 = ?");
    query.bind(1, crypto::sha256Hex(token));
    if (!query.executeStep())
        return std::nullopt;
    return query.getColumn(0).getString();
}

std::optional<Store::User> Store::user(const std::string& userId) const
{
    std::lock_guard lock(mutex_);
    SQLite::Statement query(db_, "SELECT id, name, first_name, last_name, email, picture FROM users WHERE id = ?");
    query.bind(1, userId);
    if (!query.executeStep())
        return std::nullopt;
    return User{query.getColumn(0).getString(), query.getColumn(1).getString(), optionalText(query.getColumn(2)),
        optionalText(query.getColumn(3)), optionalText(query.getColumn(4)), optionalText(query.getColumn(5))};
}

std::vector<Store::Recent> Store::recents(const std::string& userId) const
{
    std::lock_guard lock(mutex_);
    // The times are text, and the seeded format, in UTC with fixed width, sorts the same as text
    // and as time. Under DESC SQLite puts NULL times last, and the id settles ties. The demo user
    // gets thr-demo-1, conv-demo-1, then thr-demo-3.
    SQLite::Statement query(db_,
        "SELECT type, id, title, snippet, message_count, is_favorite, updated_at FROM recents "
        "WHERE user_id = ? ORDER BY updated_at DESC, id");
    query.bind(1, userId);
    std::vector<Recent> recents;
    while (query.executeStep()) {
        const SQLite::Column count = query.getColumn(4);
        // A missing message count stays empty and is not shown as 0.
        recents.push_back(Recent{query.getColumn(0).getString(), query.getColumn(1).getString(),
            optionalText(query.getColumn(2)), optionalText(query.getColumn(3)),
            count.isNull() ? std::nullopt : std::optional<std::int64_t>(count.getInt64()),
            query.getColumn(5).getInt() != 0, optionalText(query.getColumn(6))});
    }
    return recents;
}

std::int64_t Store::threadCount(const std::string& userId) const
{
    std::lock_guard lock(mutex_);
    SQLite::Statement query(db_, "SELECT COUNT(*) FROM threads WHERE user_id = ?");
    query.bind(1, userId);
    // COUNT without grouping always yields one row, 0 for an unknown user, so the step's result
    // needs no check.
    query.executeStep();
    return query.getColumn(0).getInt64();
}

void Store::putObject(const std::string& path, const std::string& contentType, const std::string& bytes)
{
    // SQLite takes the blob's length as an int, so anything above 2147483647 bytes would be cut or
    // turn negative in the cast.
    if (bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw std::length_error("object too large");
    std::lock_guard lock(mutex_);
    SQLite::Transaction transaction(db_);
    upsertObject(db_, path, contentType, bytes);
    // Without this, object() would go on reading the older file in place of the new bytes.
    SQLite::Statement forget(db_, "DELETE FROM storage_object_files WHERE path = ?");
    forget.bind(1, path);
    forget.exec();
    transaction.commit();
    // Removed only after the commit, so a rollback still finds the file its row names. A path that
    // never had a file is no error here.
    std::filesystem::remove(objectsDir_ / crypto::sha256Hex(path));
}

// Gives only a name; the caller creates the file. It lies in the same folder as the kept objects,
// so putObjectFile() can rename it within one file system without copying.
std::filesystem::path Store::incomingFile() const
{
    return objectsDir_ / ("incoming-" + crypto::newId(""));
}

void Store::putObjectFile(const std::string& path, const std::string& contentType, const std::filesystem::path& received,
    const std::string& sha256)
{
    // The hash is of the path, not of the content: slashes and other characters in a path never
    // reach the file system, and a new upload to the same path replaces its own file.
    const std::string name = crypto::sha256Hex(path);
    std::lock_guard lock(mutex_);
    std::filesystem::rename(received, objectsDir_ / name);
    SQLite::Transaction transaction(db_);
    // The row holds no bytes but is still needed, since object() starts from storage_objects and
    // takes the content type from it.
    upsertObject(db_, path, contentType, {});
    SQLite::Statement keep(db_, "INSERT OR REPLACE INTO storage_object_files (path, file, sha256) VALUES (?, ?, ?)");
    keep.bind(1, path);
    keep.bind(2, name);
    keep.bind(3, sha256);
    keep.exec();
    transaction.commit();
}

std::optional<Store::Object> Store::object(const std::string& path) const
{
    std::lock_guard lock(mutex_);
    // The left join keeps objects that have no file; for them the third column is NULL and the
    // bytes come from the row.
    SQLite::Statement query(db_, "SELECT o.content_type, o.bytes, f.file FROM storage_objects o "
                                 "LEFT JOIN storage_object_files f ON f.path = o.path WHERE o.path = ?");
    query.bind(1, path);
    if (!query.executeStep())
        return std::nullopt;
    if (!query.getColumn(2).isNull())
        return Object{query.getColumn(0).getString(), readWholeFile(objectsDir_ / query.getColumn(2).getString())};
    const SQLite::Column column = query.getColumn(1);
    std::string bytes;
    // SQLite gives a null pointer for a zero-length blob, so an empty object skips the copy.
    if (column.getBytes() > 0)
        bytes.assign(static_cast<const char*>(column.getBlob()), static_cast<std::size_t>(column.getBytes()));
    return Object{query.getColumn(0).getString(), std::move(bytes)};
}

// For an uploaded file this returns the digest recorded by putObjectFile() without reading the
// file; bytes kept in the row are hashed on each call. An unknown path gives no digest.
std::optional<std::string> Store::objectDigest(const std::string& path) const
{
    {
        // The lock must be given back at the end of this block, because object() below takes
        // mutex_ itself.
        std::lock_guard lock(mutex_);
        SQLite::Statement kept(db_, "SELECT sha256 FROM storage_object_files WHERE path = ?");
        kept.bind(1, path);
        if (kept.executeStep())
            return kept.getColumn(0).getString();
    }
    const auto stored = object(path);
    return stored ? std::optional(crypto::sha256Hex(stored->bytes)) : std::nullopt;
}

} // namespace keldra::devserver
