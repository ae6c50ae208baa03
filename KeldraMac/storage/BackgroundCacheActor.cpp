#include "BackgroundCacheActor.h"

#include "DatabaseError.h"
#include "core/PrivateFiles.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <chrono>

namespace keldra {

namespace {

// The store's format version; a file of another version is not opened.
constexpr int storeVersion = 1;

// Dates are kept as microseconds since 1970 UTC, so they come back exactly and sort as numbers.
// The rollback journal (SQLite's default) keeps the store one file at rest.
constexpr const char* schema[] = {
    R"(CREATE TABLE "CachedBootstrap" ("key" TEXT NOT NULL UNIQUE, "profileJSON" BLOB NOT NULL,)"
    R"( "recentsJSON" BLOB NOT NULL, "updatedAt" INTEGER NOT NULL))",
    R"(CREATE TABLE "CachedChatMessage" ("messageId" TEXT NOT NULL, "conversationId" TEXT NOT NULL,)"
    R"( "sender" TEXT NOT NULL, "content" TEXT NOT NULL, "date" INTEGER NOT NULL))",
    R"(CREATE INDEX "CachedChatMessage_conversation" ON "CachedChatMessage" ("conversationId", "date"))",
    R"(CREATE TABLE "CachedMemoryDetail" ("memoryId" TEXT NOT NULL UNIQUE, "detailJSON" BLOB NOT NULL,)"
    R"( "cachedAt" INTEGER NOT NULL))",
};

qint64 toStored(Timestamp instant)
{
    return instant.time_since_epoch().count();
}

Timestamp fromStored(qint64 micros)
{
    return Timestamp{std::chrono::microseconds{micros}};
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

QByteArray blob(const SQLite::Column& column)
{
    return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
}

void prepareStore(SQLite::Database& db)
{
    const int version = db.execAndGet("PRAGMA user_version").getInt();
    if (version == storeVersion)
        return;
    if (version != 0)
        throw DatabaseError(DatabaseError::Kind::newerSchema);
    SQLite::Transaction transaction(db);
    for (const char* statement : schema)
        db.exec(statement);
    db.exec("PRAGMA user_version = " + std::to_string(storeVersion));
    transaction.commit();
}

// Runs one write as one transaction; any failure rolls it back and is dropped, as the cache's
// callers are never told of a failed save.
template <class Write>
void writeDroppingFailure(SQLite::Database& db, Write write)
{
    try {
        SQLite::Transaction transaction(db);
        write();
        transaction.commit();
    } catch (const std::exception&) {
    }
}

// Removes the rows a write replaces or clears; rows that cannot be read or removed count as none,
// and the write goes on with the rest.
template <class Delete>
void deleteCountingFailureAsNone(Delete remove)
{
    try {
        remove();
    } catch (const std::exception&) {
    }
}

} // namespace

BackgroundCacheActor::BackgroundCacheActor(const QString& storePath, const Clock& clock) : clock_(clock)
{
    PrivateFiles::makeFile(storePath);
    try {
        store_ = std::make_unique<SQLite::Database>(storePath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        prepareStore(*store_);
    } catch (const SQLite::Exception& error) {
        throw DatabaseError::fromSQLite(error);
    }
}

BackgroundCacheActor::~BackgroundCacheActor() = default;

QCoro::Task<> BackgroundCacheActor::saveChatMessages(std::vector<ChatMessage> messages, QString conversationId)
{
    auto work = [this, messages = std::move(messages), conversationId = std::move(conversationId)] {
        writeDroppingFailure(*store_, [&] {
            deleteCountingFailureAsNone([&] {
                SQLite::Statement remove(*store_, R"(DELETE FROM "CachedChatMessage" WHERE "conversationId" = ?)");
                remove.bind(1, utf8(conversationId));
                remove.exec();
            });
            SQLite::Statement insert(*store_, R"(INSERT INTO "CachedChatMessage" ("messageId", "conversationId",)"
                                              R"( "sender", "content", "date") VALUES (?, ?, ?, ?, ?))");
            for (const ChatMessage& message : messages) {
                insert.bind(1, utf8(message.id));
                insert.bind(2, utf8(conversationId));
                insert.bind(3, message.sender == ChatMessage::Sender::assistant ? "assistant" : "user");
                insert.bind(4, utf8(message.content));
                insert.bind(5, static_cast<int64_t>(toStored(message.date)));
                insert.exec();
                insert.reset();
            }
        });
    };
    co_await executor_.run(std::move(work));
}

QCoro::Task<std::vector<ChatMessage>> BackgroundCacheActor::loadChatMessages(QString conversationId)
{
    auto work = [this, conversationId = std::move(conversationId)] {
        std::vector<ChatMessage> messages;
        try {
            SQLite::Statement rows(*store_, R"(SELECT "messageId", "sender", "content", "date" FROM "CachedChatMessage")"
                                            R"( WHERE "conversationId" = ? ORDER BY "date", rowid)");
            rows.bind(1, utf8(conversationId));
            while (rows.executeStep()) {
                const bool fromUser = rows.getColumn(1).getString() == "user";
                messages.push_back({QString::fromStdString(rows.getColumn(0).getString()),
                                    fromUser ? ChatMessage::Sender::user : ChatMessage::Sender::assistant,
                                    QString::fromStdString(rows.getColumn(2).getString()),
                                    fromStored(rows.getColumn(3).getInt64())});
            }
        } catch (const std::exception&) {
            messages.clear();
        }
        return messages;
    };
    co_return co_await executor_.run(std::move(work));
}

QCoro::Task<> BackgroundCacheActor::saveBootstrapJSON(QByteArray profileJSON, QByteArray recentsJSON)
{
    auto work = [this, profileJSON = std::move(profileJSON), recentsJSON = std::move(recentsJSON)] {
        writeDroppingFailure(*store_, [&] {
            SQLite::Statement upsert(*store_, R"(INSERT INTO "CachedBootstrap" ("key", "profileJSON", "recentsJSON",)"
                                              R"( "updatedAt") VALUES ('bootstrap', ?, ?, ?) ON CONFLICT ("key") DO)"
                                              R"( UPDATE SET "profileJSON" = excluded."profileJSON",)"
                                              R"( "recentsJSON" = excluded."recentsJSON",)"
                                              R"( "updatedAt" = excluded."updatedAt")");
            upsert.bind(1, profileJSON.constData(), int(profileJSON.size()));
            upsert.bind(2, recentsJSON.constData(), int(recentsJSON.size()));
            upsert.bind(3, static_cast<int64_t>(toStored(clock_.now())));
            upsert.exec();
        });
    };
    co_await executor_.run(std::move(work));
}

QCoro::Task<std::optional<std::pair<QByteArray, QByteArray>>> BackgroundCacheActor::loadBootstrapJSON()
{
    auto work = [this]() -> std::optional<std::pair<QByteArray, QByteArray>> {
        try {
            SQLite::Statement row(*store_, R"(SELECT "profileJSON", "recentsJSON" FROM "CachedBootstrap")"
                                           R"( WHERE "key" = 'bootstrap')");
            if (row.executeStep())
                return std::pair{blob(row.getColumn(0)), blob(row.getColumn(1))};
        } catch (const std::exception&) {
        }
        return std::nullopt;
    };
    co_return co_await executor_.run(std::move(work));
}

QCoro::Task<> BackgroundCacheActor::clearAll()
{
    auto work = [this] {
        writeDroppingFailure(*store_, [&] {
            for (const char* table : {"CachedBootstrap", "CachedMemoryDetail", "CachedChatMessage"})
                deleteCountingFailureAsNone([&] { store_->exec(std::string(R"(DELETE FROM ")") + table + '"'); });
        });
    };
    co_await executor_.run(std::move(work));
}

} // namespace keldra
