/*
 * Checks that a StorageTransition journal survives being written and read back, that a damaged one
 * reads as no journal, and that outcomes compare by alternative and content. The fixture points a
 * transition at paths inside a temporary folder, and committing() supplies the well-formed journal
 * that the tests vary. Malformed cases edit the text that encode gives and put the bytes at
 * journalPath() themselves, so readJournal meets them as a file that writeJournal did not write.
 */
#include "launch/StorageTransition.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using Item = StorageTransition::Item;

// A transition whose roots lie in a fresh folder that does not exist yet.
class StorageTransitionTest : public ::testing::Test {
protected:
    StorageTransitionTest()
    {
        transition.legacyLibrary = folder.path() + QStringLiteral("/legacy/Library/");
        transition.destination = AppStorageRoots::make(folder.path() + QStringLiteral("/data"),
                                                       folder.path() + QStringLiteral("/cache"), QStringLiteral("ai.test"));
        transition.bundleIdentifier = QStringLiteral("ai.test");
    }

    StorageTransition::Journal committing() const
    {
        // The two items differ in kind, root, path and size, zero included, so values swapped or
        // dropped on the way through JSON show up in the comparison. finishedAt stays empty in
        // this phase.
        return {StorageTransition::Phase::committing,
                transition.legacyLibrary,
                {{Item::Kind::sqlite, Item::Root::applicationSupport, QStringLiteral("db/keldra.sqlite"), 4096},
                 {Item::Kind::file, Item::Root::caches, QStringLiteral("audio/a.m4a"), 0}},
                {1, 1, 4096, 3, QStringLiteral("/x/replaced-2026-03-01T09-30-00Z")},
                false,
                std::nullopt};
    }

    void writeRaw(const QByteArray& bytes) const
    {
        // QFile does not create missing folders, so the path is made first. Truncate matters
        // because the cases reuse one path, and a shorter text must not keep the tail of a longer
        // one. The file closes on return, before readJournal opens it.
        QDir().mkpath(transition.transitionFolder());
        QFile file(transition.journalPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // The same items, keyed by name in an object instead of listed.
    static QByteArray itemsAsObject(const QByteArray& journal)
    {
        nlohmann::json object = nlohmann::json::parse(journal.toStdString());
        nlohmann::json keyed = nlohmann::json::object();
        // The keys become "0" and "1", the object's size before each insertion. nlohmann loops
        // over an object's values just as over an array's elements, so a reader that only iterates
        // would accept this form.
        for (const nlohmann::json& item : object["items"])
            keyed[std::to_string(keyed.size())] = item;
        object["items"] = keyed;
        return QByteArray::fromStdString(object.dump());
    }

    QTemporaryDir folder;
    StorageTransition transition;
};

TEST_F(StorageTransitionTest, JournalRoundTripsAndCreatesItsFolder)
{
    StorageTransition::Journal completed = committing();
    completed.phase = StorageTransition::Phase::completed;
    // 1,772,357,400 seconds after the Unix epoch is 2026-03-01 09:30:00 UTC, the text expected in
    // the encoded journal below.
    completed.finishedAt = Timestamp{std::chrono::seconds(1'772'357'400)};
    completed.report.replacedTo.reset();
    StorageTransition::Journal nothingMoved{StorageTransition::Phase::completed, transition.legacyLibrary, {}, {}, true,
                                            Timestamp{std::chrono::seconds(1'772'357'400)}};
    // The three journals go to the same path, so each write must also replace the one before it.
    for (const StorageTransition::Journal& journal : {committing(), completed, nothingMoved}) {
        transition.writeJournal(journal);
        EXPECT_EQ(transition.readJournal(), journal);
    }
    const QByteArray written = StorageTransition::encode(completed);
    EXPECT_TRUE(written.contains("\"finishedAt\": \"2026-03-01T09:30:00Z\""));
    // An empty optional leaves its key out altogether; it is not written as null.
    EXPECT_FALSE(written.contains("replacedTo"));
    EXPECT_FALSE(StorageTransition::encode(committing()).contains("finishedAt"));
}

// Every malformed journal counts as none.
TEST_F(StorageTransitionTest, MalformedJournalsCountAsNone)
{
    EXPECT_FALSE(transition.readJournal());
    const QByteArray good = StorageTransition::encode(committing());
    // replace edits in place, so each case works on its own copy. The patterns rely on the exact
    // spacing of encode's output: one that matches nothing leaves a good journal, and its case
    // fails.
    const auto replaced = [&good](const char* from, const char* to) { return QByteArray(good).replace(from, to); };
    const std::vector<std::pair<const char*, QByteArray>> cases{
        {"not JSON", "{\"phase\":"},
        {"unknown phase", replaced("\"committing\"", "\"moving\"")},
        {"unknown kind", replaced("\"sqlite\"", "\"database\"")},
        {"unknown root", replaced("\"caches\"", "\"Caches\"")},
        {"size as text", replaced("\"size\": 4096", "\"size\": \"4096\"")},
        {"fractional count", replaced("\"databases\": 1", "\"databases\": 1.5")},
        {"missing skipped", replaced("\"skipped\": false", "\"skippedd\": false")},
        {"items as an object", itemsAsObject(good)},
        {"bad date", QByteArray(good).replace("\"skipped\": false", "\"skipped\": false, \"finishedAt\": \"yesterday\"")},
    };
    for (const auto& [name, bytes] : cases) {
        writeRaw(bytes);
        EXPECT_FALSE(transition.readJournal()) << name;
    }
}

TEST_F(StorageTransitionTest, OutcomesCompareByCaseAndPayload)
{
    using Outcome = StorageTransition::Outcome;
    // The order of the paths counts: {a, b} equals {a, b} but not {b, a}. Ready and Moved are
    // built without any content, so only the alternative held tells them apart.
    const Outcome ab = StorageTransition::Conflicts{{QStringLiteral("a"), QStringLiteral("b")}};
    EXPECT_EQ(ab, Outcome(StorageTransition::Conflicts{{QStringLiteral("a"), QStringLiteral("b")}}));
    EXPECT_NE(ab, Outcome(StorageTransition::Conflicts{{QStringLiteral("b"), QStringLiteral("a")}}));
    EXPECT_NE(Outcome(StorageTransition::Ready{}), Outcome(StorageTransition::Moved{}));
}

} // namespace
} // namespace keldra
