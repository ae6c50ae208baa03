/*
 * Tests the on-disk cache of start-up data and chat messages, and the provider that opens it on
 * demand. Calls go through the manager or its background actor and are run to completion by
 * runTask; the tests then often open default.store with a connection of their own, to see the rows
 * as stored or to plant rows the cache would not write. A damaged cache entry is treated as absent
 * and not as an error, while a store file that cannot be opened throws from the constructor and
 * makes the provider return null. Times come from a test clock.
 */
#include "core/JsonCoder.h"
#include "storage/CacheManager.h"
#include "storage/CacheManagerProvider.h"
#include "storage/DatabaseError.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace keldra {
namespace {

using namespace std::chrono;
using test::runTask;

// Second 0 is 2023-11-14T22:13:20Z, so at(5) is the 22:13:25 expected in the stored JSON.
Timestamp at(int seconds, int micros = 0)
{
    return Timestamp{std::chrono::seconds(1'700'000'000 + seconds)} + microseconds(micros);
}

ChatMessage message(const char* id, ChatMessage::Sender sender, const char* content, Timestamp date)
{
    return {QString::fromUtf8(id), sender, QString::fromUtf8(content), date};
}

class CacheManagerTest : public testing::Test {
protected:
    QString storePath() const { return QDir(folder.path()).filePath(QStringLiteral("default.store")); }

    // Reads the store file directly, as a later launch would find it.
    int rowCount(const char* table) const
    {
        // Read-only, so counting cannot alter the store. The table name is joined into the text
        // because SQL parameters cannot stand for names.
        SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READONLY);
        return db.execAndGet(std::string("SELECT count(*) FROM \"") + table + "\"").getInt();
    }

    // The cache is built from the folder and the clock, so it has to be declared after them.
    QTemporaryDir folder;
    test::TestClock clock{at(0)};
    CacheManager cache{folder.path(), clock};
};

TEST_F(CacheManagerTest, BootstrapRoundTripsWithWholeSecondDates)
{
    const BootstrapResponse::Profile profile{"u1", "Ada", std::nullopt, "ada@example.com", std::nullopt};
    // One item has every field set, the other just the required ones, so both the writing and the
    // leaving out of optional fields are covered.
    const std::vector<RecentItem> recents{
        {"thread", "t1", "Budget", "Numbers", 4, true, at(5, 750'000)},
        {"memory", "m1", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt},
    };
    runTask(cache.saveBootstrap(profile, recents));

    const auto blobs = runTask(cache.backgroundActor().loadBootstrapJSON());
    ASSERT_TRUE(blobs.has_value());
    const auto stored = json::parse(blobs->second);
    // Fields without a value are left out and not written as null; comparing the dumped text also
    // fixes the order of the keys.
    EXPECT_EQ(stored[1].dump(), R"({"type":"memory","id":"m1","isFavorite":false})");
    // The item was dated 25.75 seconds past the minute; the fraction is cut off, not rounded up to
    // 26.
    EXPECT_EQ(stored[0]["updatedAt"], "2023-11-14T22:13:25Z");

    const auto loaded = runTask(cache.loadBootstrap());
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->first, profile);
    auto expected = recents;
    // The lost fraction is the one difference between what was saved and what is loaded.
    expected[0].updatedAt = at(5);
    EXPECT_EQ(loaded->second, expected);

    // A later launch finds the same cache.
    CacheManager reopened(folder.path(), clock);
    EXPECT_EQ(runTask(reopened.loadBootstrap()), loaded);
}

TEST_F(CacheManagerTest, SavingTheBootstrapAgainKeepsOneRow)
{
    EXPECT_FALSE(runTask(cache.loadBootstrap()).has_value());
    runTask(cache.backgroundActor().saveBootstrapJSON("{\"id\":\"a\"}", "[]"));
    // Gives the second save its own time, so the updatedAt check can tell which of the two saves
    // the row comes from.
    clock.advance(seconds(90));
    runTask(cache.backgroundActor().saveBootstrapJSON("{\"id\":\"b\"}", "[]"));

    EXPECT_EQ(rowCount("CachedBootstrap"), 1);
    SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READONLY);
    // The column holds the clock's own tick count as an integer, not a date text.
    EXPECT_EQ(db.execAndGet("SELECT \"updatedAt\" FROM \"CachedBootstrap\"").getInt64(), at(90).time_since_epoch().count());
    EXPECT_EQ(runTask(cache.loadBootstrap())->first.id, "b");
}

TEST_F(CacheManagerTest, UnreadableBlobsLoadAsNothing)
{
    // In order: no JSON, a missing isFavorite, a date with a fraction, a number given as text, an
    // object in place of the array, and a profile without an id. One bad part is enough to make
    // the whole load come back empty.
    const std::pair<QByteArray, QByteArray> cases[] = {
        {R"({"id":"u"})", "not json"},
        {R"({"id":"u"})", R"([{"type":"thread","id":"t"}])"},
        {R"({"id":"u"})", R"([{"type":"thread","id":"t","isFavorite":true,"updatedAt":"2024-05-01T13:45:10.5Z"}])"},
        {R"({"id":"u"})", R"([{"type":"thread","id":"t","isFavorite":true,"messageCount":"4"}])"},
        {R"({"id":"u"})", R"({"type":"thread"})"},
        {R"({"firstName":"Ada"})", "[]"},
    };
    for (const auto& [profile, recents] : cases) {
        SCOPED_TRACE(recents.toStdString());
        runTask(cache.backgroundActor().saveBootstrapJSON(profile, recents));
        EXPECT_FALSE(runTask(cache.loadBootstrap()).has_value());
        // The row stays as it was.
        EXPECT_EQ(runTask(cache.backgroundActor().loadBootstrapJSON())->second, recents);
    }
}

TEST_F(CacheManagerTest, ChatMessagesAreReplacedPerConversationAndSortedByDate)
{
    auto& actor = cache.backgroundActor();
    const QString one = QStringLiteral("c1");
    const QString two = QStringLiteral("c2");
    runTask(actor.saveChatMessages({message("m1", ChatMessage::Sender::user, "old", at(1))}, one));
    runTask(actor.saveChatMessages({message("x", ChatMessage::Sender::user, "other", at(1))}, two));

    // Neither in date order nor with unique ids: both messages called m2 must survive.
    const std::vector<ChatMessage> fresh{
        message("m3", ChatMessage::Sender::assistant, "answer", at(30)),
        message("m2", ChatMessage::Sender::user, "question", at(20)),
        message("m2", ChatMessage::Sender::user, "same id", at(25)),
    };
    runTask(actor.saveChatMessages(fresh, one));
    // Sorted by date, 20, 25, 30, which puts the first saved message last. The "old" message has
    // gone, as a save replaces the conversation's rows.
    EXPECT_EQ(runTask(actor.loadChatMessages(one)), (std::vector<ChatMessage>{fresh[1], fresh[2], fresh[0]}));
    EXPECT_EQ(runTask(actor.loadChatMessages(two)).size(), 1u);

    // Saving an empty list is how one conversation is emptied; the other keeps its message.
    runTask(actor.saveChatMessages({}, one));
    EXPECT_TRUE(runTask(actor.loadChatMessages(one)).empty());
    EXPECT_EQ(runTask(actor.loadChatMessages(two)).size(), 1u);

    {
        SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("UPDATE \"CachedChatMessage\" SET \"sender\" = 'system'");
    }
    // A sender value that is not known is read as the assistant, so the row still loads.
    EXPECT_EQ(runTask(actor.loadChatMessages(two))[0].sender, ChatMessage::Sender::assistant);
}

TEST_F(CacheManagerTest, ClearAllEmptiesEveryTable)
{
    // On a store that is still empty, clearing has to work too.
    runTask(cache.backgroundActor().clearAll());
    runTask(cache.saveBootstrap({"u1", {}, {}, {}, {}}, {}));
    runTask(cache.backgroundActor().saveChatMessages({message("m", ChatMessage::Sender::user, "hi", at(0))},
                                                     QStringLiteral("c")));
    {
        SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
        // Planted by SQL so that this table also has a row for clearAll to remove.
        db.exec("INSERT INTO \"CachedMemoryDetail\" VALUES ('m', x'7b7d', 0)");
    }
    runTask(cache.backgroundActor().clearAll());
    for (const char* table : {"CachedBootstrap", "CachedChatMessage", "CachedMemoryDetail"})
        EXPECT_EQ(rowCount(table), 0) << table;
    EXPECT_FALSE(runTask(cache.loadBootstrap()).has_value());
}

// Rows that cannot be removed count as none: a save still inserts its messages, and clearing
// still empties the other tables.
TEST_F(CacheManagerTest, RowsThatCannotBeRemovedCountAsNone)
{
    auto& actor = cache.backgroundActor();
    const QString conversation = QStringLiteral("c");
    runTask(actor.saveChatMessages({message("m1", ChatMessage::Sender::user, "old", at(1))}, conversation));
    runTask(cache.saveBootstrap({"u1", {}, {}, {}, {}}, {}));
    {
        SQLite::Database db(storePath().toStdString(), SQLite::OPEN_READWRITE);
        db.exec("INSERT INTO \"CachedMemoryDetail\" VALUES ('m', x'7b7d', 0)");
        // The trigger makes each delete from this table fail with an error, while inserts and the
        // other tables work as before.
        db.exec("CREATE TRIGGER \"kept\" BEFORE DELETE ON \"CachedChatMessage\" BEGIN SELECT RAISE(ABORT, 'kept'); END");
    }

    const ChatMessage fresh = message("m2", ChatMessage::Sender::assistant, "new", at(2));
    // The delete inside the save fails, yet the new message goes in, so the old m1 and the new m2
    // are both loaded.
    runTask(actor.saveChatMessages({fresh}, conversation));
    const std::vector<ChatMessage> loaded = runTask(actor.loadChatMessages(conversation));
    EXPECT_EQ(loaded.size(), 2u) << "inserted without deleting";
    EXPECT_TRUE(std::find(loaded.begin(), loaded.end(), fresh) != loaded.end());

    // The failure on the chat table must not undo or stop the deletes on the other two.
    runTask(actor.clearAll());
    EXPECT_EQ(rowCount("CachedBootstrap"), 0);
    EXPECT_EQ(rowCount("CachedMemoryDetail"), 0);
    EXPECT_EQ(rowCount("CachedChatMessage"), 2);
}

TEST(CacheManagerOpenTest, FailsWithoutTouchingAFileThatIsNotAStore)
{
    QTemporaryDir folder;
    QFile file(QDir(folder.path()).filePath(QStringLiteral("default.store")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(4096, 'x'));
    file.close();
    // The constructor itself throws, and the unchanged size shows that the foreign file was not
    // overwritten with a new store.
    EXPECT_THROW(CacheManager(folder.path(), Clock::system()), DatabaseError);
    EXPECT_EQ(file.size(), 4096);

    // The folder is created when missing.
    const QString nested = QDir(folder.path()).filePath(QStringLiteral("a/b"));
    CacheManager created(nested, Clock::system());
    EXPECT_TRUE(QFile::exists(QDir(nested).filePath(QStringLiteral("default.store"))));
}

TEST(CacheManagerProviderTest, RetriesAFailedOpenAndTakesAPreferredManager)
{
    QTemporaryDir folder;
    // A plain file where the folder should be makes every open fail.
    const QString blocked = QDir(folder.path()).filePath(QStringLiteral("support"));
    QFile obstacle(blocked);
    ASSERT_TRUE(obstacle.open(QIODevice::WriteOnly));
    obstacle.close();
    // Building the provider succeeds although the path is blocked; the open is tried when a
    // manager is asked for. The second null shows that asking again after a failure is allowed.
    CacheManagerProvider provider(blocked);
    EXPECT_EQ(provider.manager(), nullptr);
    EXPECT_EQ(provider.manager(), nullptr);

    ASSERT_TRUE(QFile::remove(blocked));
    // The failure was not remembered, so this call opens the store. From then on the same object
    // is handed out.
    const auto opened = provider.manager();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(provider.manager(), opened);

    const auto preferred = std::make_shared<CacheManager>(folder.path(), Clock::system());
    // A manager passed in takes the place of the one already held, and the next call without an
    // argument returns it as well.
    EXPECT_EQ(provider.manager(preferred), preferred);
    EXPECT_EQ(provider.manager(), preferred);
}

} // namespace
} // namespace keldra
