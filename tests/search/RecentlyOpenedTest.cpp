/*
 * Records opened objects in a defaults file in a temporary folder and loads them back, checking
 * order, duplicates, the limit and the stored form. Each record call rewrites a list under one
 * key, newest first, and load decodes that list again. The tests also write under that key
 * directly, to see how load treats lists that record would not have produced. A list that cannot
 * be decoded in full reads as empty.
 */
#include "core/Defaults.h"
#include "search/RecentlyOpened.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;

TEST(RecentlyOpened, KeepsTheTwelveNewestOnceEachByKindAndId)
{
    // Declared before the defaults, so the folder is removed after they are gone.
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    RecentlyOpened recent(defaults);
    const Timestamp start{std::chrono::seconds(1'750'000'000)};
    // The object's own time is left empty; the time passed beside it is the one that load returns.
    recent.record({SearchKind::thread, QStringLiteral("x"), std::nullopt, std::nullopt}, start);
    recent.record({SearchKind::memory, QStringLiteral("x"), std::nullopt, std::nullopt}, start + 1s);
    recent.record({SearchKind::draft, QStringLiteral("d"), QStringLiteral("c1"), std::nullopt}, start + 2s);
    // The same kind and id as the record before, so it replaces that one although the conversation
    // differs; "c2" is what remains.
    recent.record({SearchKind::draft, QStringLiteral("d"), QStringLiteral("c2"), std::nullopt}, start + 3s);
    recent.record({SearchKind::thread, QStringLiteral("x"), std::nullopt, std::nullopt}, start + 4s);
    std::vector<OpenedObject> objects = recent.load();
    // Five records leave three: the thread is listed once, with its later time, and the memory
    // stays beside it because the kind is part of the identity.
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0], (OpenedObject{SearchKind::thread, QStringLiteral("x"), std::nullopt, start + 4s}));
    EXPECT_EQ(objects[1], (OpenedObject{SearchKind::draft, QStringLiteral("d"), QStringLiteral("c2"), start + 3s}));
    EXPECT_EQ(objects[2].kind, SearchKind::memory);
    // Thirteen chats, c0 to c12, against a limit of twelve: the three older objects and c0 fall
    // out, which leaves c12 in front and c1 at the back.
    for (int i = 0; i < 13; ++i)
        recent.record({SearchKind::chat, QStringLiteral("c%1").arg(i), std::nullopt, std::nullopt}, start + 10s + 1s * i);
    objects = recent.load();
    ASSERT_EQ(objects.size(), RecentlyOpened::limit);
    EXPECT_EQ(objects.front().id, QStringLiteral("c12"));
    EXPECT_EQ(objects.back().id, QStringLiteral("c1"));

    // One entry of an unknown kind spoils the whole stored list.
    defaults.setData(QStringLiteral("recentlyOpened.objects"),
                     QByteArray(R"([{"kind":"thread","id":"a"},{"kind":"folder","id":"b"}])"));
    EXPECT_TRUE(recent.load().empty());
    recent.record({SearchKind::chat, QStringLiteral("z"), std::nullopt, std::nullopt}, start);
    // Recording over an unreadable list starts a new one; the entry "a", valid in itself, is not
    // brought back.
    EXPECT_EQ(recent.load().size(), 1u);
}

// The list is kept as data, the bytes of its JSON; the optional members may be absent or null.
TEST(RecentlyOpened, TheListIsKeptAsTheDataOfItsJson)
{
    QTemporaryDir folder;
    Defaults defaults(folder.filePath(QStringLiteral("defaults.json")));
    RecentlyOpened recent(defaults);
    const Timestamp at{std::chrono::seconds(1'750'000'000)};
    recent.record({SearchKind::draft, QStringLiteral("d"), QStringLiteral("c"), std::nullopt}, at);
    const std::optional<QByteArray> stored = defaults.data(QStringLiteral("recentlyOpened.objects"));
    // The bytes are dereferenced next, so a missing value must end the test here.
    ASSERT_TRUE(stored);
    EXPECT_EQ(QJsonDocument::fromJson(*stored).array().first().toObject().value(QStringLiteral("conversationId")),
              QJsonValue(QStringLiteral("c")));
    EXPECT_EQ(defaults.string(QStringLiteral("recentlyOpened.objects")), std::nullopt) << "no text beside the data";

    // The expected list is empty where the JSON must be refused as a whole.
    struct Case {
        const char* name;
        QByteArray json;
        std::vector<OpenedObject> read;
    };
    // A null reads like an absent member, but a member of the wrong type, or an absent id, refuses
    // the list.
    const std::vector<Case> cases{
        {"null optional members", R"([{"kind":"memory","id":"m","conversationId":null,"openedAt":null}])",
         {{SearchKind::memory, QStringLiteral("m"), std::nullopt, std::nullopt}}},
        {"a time in seconds since 2001", R"([{"kind":"chat","id":"c","openedAt":0.5}])",
         {{SearchKind::chat, QStringLiteral("c"), std::nullopt,
           timestamp::fromSecondsSinceReferenceDate(0.5)}}},
        {"a missing id", R"([{"kind":"chat"}])", {}},
        {"a conversation that is no text", R"([{"kind":"draft","id":"d","conversationId":4}])", {}},
    };
    for (const Case& c : cases) {
        // Each case overwrites the list of the one before.
        defaults.setData(QStringLiteral("recentlyOpened.objects"), c.json);
        EXPECT_EQ(recent.load(), c.read) << c.name;
    }
    // A list an earlier version kept as a text is still read.
    defaults.setString(QStringLiteral("recentlyOpened.objects"), QString::fromUtf8(cases[1].json));
    // The loop left a refused list as data under this key, so the chat with its half second can
    // come only from the text.
    EXPECT_EQ(recent.load(), cases[1].read) << "a list kept as a text";
}

} // namespace
} // namespace keldra
