#pragma once

#include <SQLiteCpp/Database.h>

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace SQLite {
class Column;
class Statement;
} // namespace SQLite

namespace keldra::devserver {

// The stand-in's data in one SQLite file under the data folder, created and seeded on first use.
// One connection guarded by a mutex: the server's worker threads share it.
class Store {
public:
    struct User {
        std::string id;
        std::string name;
        std::optional<std::string> firstName;
        std::optional<std::string> lastName;
        std::optional<std::string> email;
        std::optional<std::string> picture;
    };

    struct Recent {
        std::string type;
        std::string id;
        std::optional<std::string> title;
        std::optional<std::string> snippet;
        std::optional<std::int64_t> messageCount;
        bool isFavorite = false;
        std::optional<std::string> updatedAt; // internet date-time
    };

    struct Object {
        std::string contentType;
        std::string bytes;
    };

    static constexpr const char* fileName = "devserver.sqlite";

    // Opens or creates the database in `dataDir`, creating the folder when missing.
    explicit Store(const std::filesystem::path& dataDir);

    // Tokens are kept as SHA-256 digests: the file never holds a usable bearer token.
    void addToken(const std::string& token, const std::string& userId);
    void removeToken(const std::string& token);
    std::optional<std::string> userForToken(const std::string& token) const;

    std::optional<User> user(const std::string& userId) const;
    std::vector<Recent> recents(const std::string& userId) const;
    std::int64_t threadCount(const std::string& userId) const;

    void putObject(const std::string& path, const std::string& contentType, const std::string& bytes);
    // A free name in the objects folder for a body being received.
    std::filesystem::path incomingFile() const;
    // Keeps a received file as the object: moved into the objects folder, never read into memory.
    void putObjectFile(const std::string& path, const std::string& contentType, const std::filesystem::path& received,
        const std::string& sha256);
    std::optional<Object> object(const std::string& path) const;
    // The lower-case hex SHA-256 of the object's bytes, without reading a kept file.
    std::optional<std::string> objectDigest(const std::string& path) const;

    // Runs `work` with the connection held exclusively: the route groups keep their own tables
    // (created with "IF NOT EXISTS") and use this for every statement.
    template <class Work>
    decltype(auto) withDatabase(Work&& work) const
    {
        std::lock_guard lock(mutex_);
        return std::forward<Work>(work)(db_);
    }

private:
    void migrate();
    void seed();

    mutable std::mutex mutex_;
    mutable SQLite::Database db_;
    std::filesystem::path objectsDir_;
};

// A text column's value; none for NULL.
std::optional<std::string> optionalText(const SQLite::Column& column);
// Binds the text, or NULL for none.
void bindOptional(SQLite::Statement& statement, int index, const std::optional<std::string>& value);

} // namespace keldra::devserver
