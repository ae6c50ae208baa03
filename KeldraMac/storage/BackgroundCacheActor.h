#pragma once

#include "SerialQueue.h"
#include "api/models/ChatMessage.h"
#include "core/Clock.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace SQLite {
class Database;
}

namespace keldra {

// The one owner of the local model cache's store file. Every fetch, insert, delete and save runs on
// its own serial worker; none of its operations fails towards the caller: a failed read gives no
// rows (rows a save or a clearing cannot remove count as none, and it goes on with the rest), a
// failed write is dropped and rolled back whole.
class BackgroundCacheActor {
public:
    // Opens the store file, creating it and its tables when new. Throws DatabaseError when the file
    // cannot be opened or is not a store of this version; nothing is deleted then.
    BackgroundCacheActor(const QString& storePath, const Clock& clock);
    ~BackgroundCacheActor();

    // Replaces the conversation's cached messages with the given list; other conversations stay.
    QCoro::Task<> saveChatMessages(std::vector<ChatMessage> messages, QString conversationId);
    // The conversation's cached messages, oldest first.
    QCoro::Task<std::vector<ChatMessage>> loadChatMessages(QString conversationId);
    // Keeps one bootstrap row: the two blobs and the time of this save.
    QCoro::Task<> saveBootstrapJSON(QByteArray profileJSON, QByteArray recentsJSON);
    // The bootstrap row's (profile, recents) blobs, none when nothing is cached.
    QCoro::Task<std::optional<std::pair<QByteArray, QByteArray>>> loadBootstrapJSON();
    // Empties every table of the store.
    QCoro::Task<> clearAll();

private:
    std::unique_ptr<SQLite::Database> store_;
    const Clock& clock_;
    // Declared last so that it is destroyed first, waiting for a running item that uses the store.
    SerialQueue executor_;
};

} // namespace keldra
