/*
 * Loads the browse catalogue from rows written in raw SQL and checks the items, their links to
 * each other and the list order and search index built along with them. The rows refer to one
 * another: a document names its thread, task and conversation, and the load turns these references
 * into lineage, task outputs and subtitles. Malformed dates, flags and JSON are mixed in, and they
 * must lead to a fallback or an omission, not to a failed load. The tests find items by an id made
 * of the kind's number and the row's id.
 */
#include "SearchDatabase.h"

#include "core/ServerDate.h"
#include "search/MacBrowse.h"
#include "search/MacBrowseCatalogLoader.h"

#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;

class MacBrowseCatalogTest : public ::testing::Test {
protected:
    MacBrowseCatalog load()
    {
        return database->dbQueue()->read(
            [&](SQLite::Database& db) { return mac_browse_catalog::load(db, clock); });
    }

    // The reference points into the given catalogue, so the catalogue must outlive it; a temporary
    // would leave it dangling.
    const MacBrowseItem& find(const MacBrowseCatalog& catalog, const QString& id)
    {
        for (const MacBrowseItem& entry : catalog.items) {
            if (entry.id() == id)
                return entry;
        }
        // Unlike a fatal assertion, this records the failure and goes on, so some item has to be
        // returned. That requires a catalogue with at least one item.
        ADD_FAILURE() << "no item " << id.toStdString();
        return catalog.items.front();
    }

    std::shared_ptr<AppDatabase> database = test::freshSearchDatabase();
    test::TestClock clock;
};

TEST_F(MacBrowseCatalogTest, BuildsEveryKindWithLinksInCatalogueOrder)
{
    // The rows are inserted out of catalogue order and use loose values on purpose: favorites as
    // 'Yes', 'no' and 2.0, a date that is no date, and deleted flags as 0, 't' and 'f'. Documents
    // d1 and d2 share task k1 and also a date, which sets up the tie checked further down.
    test::execute(*database, R"(
INSERT INTO workspace (id, name, createdAt, updatedAt) VALUES ('w', 'Acme', 'x', 'x'), ('gone', 'Old', 'x', 'x');
UPDATE workspace SET deletedAt = 'x' WHERE id = 'gone';
INSERT INTO thread (id, subject, summary, isFavorite, workspaceId, createdAt, updatedAt) VALUES
  ('t1', 'Launch', 'Ship it', 'Yes', 'w', 'x', '2026-01-01 10:00:00'),
  ('t2', '', NULL, 'no', NULL, 'x', 'not a date');
INSERT INTO asset (id, assetType, title, summary, threadId, taskId, conversationId, createdAt, updatedAt, isFavorite) VALUES
  ('d1', 'Email', 'Reply', 'Thanks', 't1', 'k1', NULL, 'x', '2026-01-03 10:00:00', 2.0),
  ('d2', 'memo', '', NULL, NULL, 'k1', 'c1', 'x', '2026-01-03 10:00:00', 0),
  ('d3', 'notebook', 'Nb', NULL, NULL, NULL, NULL, 'x', '2026-01-01 10:00:00', 0),
  ('d4', 'TaskPlan', 'Plan', NULL, NULL, 'k1', NULL, 'x', '2026-01-01 10:00:00', 0);
INSERT INTO task (id, name, status, createdAt, updatedAt) VALUES
  ('k1', 'Write reply', 'todo', 'x', '2026-01-02 10:00:00'),
  ('k2', 'Alone', 'doing', 'x', '2026-01-02 10:00:00');
INSERT INTO conversation (id, name, editedName, type, createdAt, updatedAt) VALUES
  ('c1', 'Named', '', 'chat', 'x', '2026-01-01 10:00:00'),
  ('c2', '', NULL, 'chat', 'x', '2026-01-01 10:00:00');
INSERT INTO transcript (id, name, editedName, summary, date, isDeleted, createdAt, updatedAt) VALUES
  ('m1', 'Standup', 'Daily', 'Notes', NULL, 0, 'x', '2026-01-05 10:00:00'),
  ('m2', 'Gone', NULL, NULL, NULL, 't', 'x', '2026-01-05 10:00:00'),
  ('m3', 'Kept', NULL, NULL, '2025-12-01 10:00:00', 'f', 'x', '2026-01-05 10:00:00');
)");
    const MacBrowseCatalog catalog = load();
    // The deleted workspace is left out of the map, so an item can't be labelled with its name.
    EXPECT_EQ(catalog.workspaces, (std::map<QString, QString>{{QStringLiteral("w"), QStringLiteral("Acme")}}));
    QStringList order;
    for (const MacBrowseItem& entry : catalog.items)
        order.append(entry.id());
    // The number before the colon is the kind, and the kinds come in ascending order: threads,
    // memories, chats, tasks, documents. Missing are the deleted m2, the notebook d3 and d4, a
    // plan without any sign of started work.
    EXPECT_EQ(order, (QStringList{QStringLiteral("0:t1"), QStringLiteral("0:t2"), QStringLiteral("1:m1"),
                                  QStringLiteral("1:m3"), QStringLiteral("2:c1"), QStringLiteral("2:c2"),
                                  QStringLiteral("3:k1"), QStringLiteral("3:k2"), QStringLiteral("4:d1"),
                                  QStringLiteral("4:d2")}));

    const MacBrowseItem& thread = find(catalog, QStringLiteral("0:t1"));
    EXPECT_TRUE(thread.isFavorite);
    // The haystack joins title, subtitle and search text with spaces and lower-cases them. A
    // thread's summary serves as both of the last two, hence "ship it" twice.
    EXPECT_EQ(thread.haystack(), QStringLiteral("launch ship it ship it"));
    const MacBrowseItem& untitled = find(catalog, QStringLiteral("0:t2"));
    EXPECT_EQ(untitled.title, QStringLiteral("Untitled Thread"));
    // The stored text 'not a date' cannot be parsed, so the item takes the clock's time and stays
    // in the list.
    EXPECT_EQ(untitled.date, clock.now());

    const MacBrowseItem& reply = find(catalog, QStringLiteral("4:d1"));
    EXPECT_EQ(reply.documentType, QStringLiteral("Email"));
    // The thread's subject is part of the search text, so a search for "launch" finds the reply as
    // well as the thread.
    EXPECT_EQ(reply.searchText, QStringLiteral("Thanks Email Email Launch"));
    EXPECT_TRUE(reply.isFavorite);
    ASSERT_TRUE(reply.lineage);
    EXPECT_EQ(reply.lineage->threadSubject, QStringLiteral("Launch"));
    // The placeholder uses the type as it is stored, in lower case here.
    EXPECT_EQ(find(catalog, QStringLiteral("4:d2")).title, QStringLiteral("Untitled memo"));

    // Two outputs of one date: the one read first is the task's.
    const MacBrowseItem& task = find(catalog, QStringLiteral("3:k1"));
    ASSERT_TRUE(task.output);
    EXPECT_EQ(task.output->id, QStringLiteral("d1"));
    // The subtitle joins the subject of the output's thread with the output's type and title. The
    // task has no thread of its own in these rows; the name reaches it through d1.
    EXPECT_EQ(task.subtitle, QStringLiteral("Launch · Email: Reply"));
    // A task moves to the date of its output: k1 was updated on January 2, but d1 on January 3.
    // Without this the task would be sorted below work it has just produced.
    EXPECT_EQ(task.date, reply.date);
    // With no output to describe, the raw status is shown.
    EXPECT_EQ(find(catalog, QStringLiteral("3:k2")).subtitle, QStringLiteral("doing"));

    const MacBrowseItem& chat = find(catalog, QStringLiteral("2:c1"));
    // An empty edited name counts as none, so the original name is used; in m1 below the edited
    // name is filled and wins.
    EXPECT_EQ(chat.title, QStringLiteral("Named"));
    // The chat is the conversation of document d2, and that makes it an output conversation
    // labelled with the document's type.
    EXPECT_EQ(chat.subtitle, QStringLiteral("Output conversation · Memo"));
    EXPECT_EQ(find(catalog, QStringLiteral("2:c2")).title, QStringLiteral("Untitled chat"));

    EXPECT_EQ(find(catalog, QStringLiteral("1:m1")).title, QStringLiteral("Daily"));
    // A memory's own date goes before updatedAt, which is January 5 for this row. Row m1 has a
    // NULL there.
    EXPECT_EQ(find(catalog, QStringLiteral("1:m3")).date, *parseServerDate(QStringLiteral("2025-12-01 10:00:00")));
}

TEST_F(MacBrowseCatalogTest, ListsOnlyPlansOnWhichWorkStarted)
{
    // The three plans differ in their workSummary: one with an engagedAt, one an empty object and
    // one no JSON at all. Only the first may appear, and the broken one must not stop the load.
    test::execute(*database, R"(
INSERT INTO task (id, name, status, createdAt, updatedAt) VALUES ('k', 'Ship', 'todo', 'x', '2026-01-02 10:00:00');
INSERT INTO asset (id, assetType, title, taskId, workSummary, createdAt, updatedAt) VALUES
  ('p1', 'taskplan', '', 'k', '{"engagedAt":"2026-01-02T10:00:00Z"}', 'x', '2026-01-02 10:00:00'),
  ('p2', 'taskplan', 'Idle', 'k', '{}', 'x', '2026-01-02 10:00:00'),
  ('p3', 'taskplan', 'Broken', 'k', 'not json', 'x', '2026-01-02 10:00:00');
)");
    const MacBrowseCatalog catalog = load();
    // Fatal, because the next line indexes the second item. The two are the task itself and plan
    // p1.
    ASSERT_EQ(catalog.items.size(), 2u);
    const MacBrowseItem& plan = catalog.items[1];
    // The plan is stored as an asset but carries the task number 3, not the document number 4, so
    // it is listed among the tasks.
    EXPECT_EQ(plan.id(), QStringLiteral("3:p1"));
    // The plan has no title, so it borrows the name of its task.
    EXPECT_EQ(plan.title, QStringLiteral("Ship"));
    EXPECT_EQ(plan.subtitle, QStringLiteral("Plan"));
    EXPECT_EQ(plan.planTaskId, QStringLiteral("k"));
}

TEST_F(MacBrowseCatalogTest, AnArchivedPacketMarksItsDocument)
{
    // Document b holds a packet summary that is no JSON. It must still be listed, simply without
    // the archived mark.
    test::execute(*database, R"(
INSERT INTO asset (id, assetType, title, packetSummary, createdAt, updatedAt) VALUES
  ('a', 'prd', 'A', '{"name":"P","state":"archived","done":1,"total":2}', 'x', '2026-01-02 10:00:00'),
  ('b', 'prd', 'B', 'garbage', 'x', '2026-01-02 10:00:00');
)");
    const MacBrowseCatalog catalog = load();
    ASSERT_EQ(catalog.items.size(), 2u);
    EXPECT_TRUE(catalog.items[0].isPacketArchived);
    // Neither row sets a draft state, so this label comes from the packet alone.
    EXPECT_EQ(catalog.items[0].statusLabel(), QStringLiteral("Archived"));
    EXPECT_FALSE(catalog.items[1].isPacketArchived);
}

// The load works out the list order and the search index item by item as it reads them, the
// documents apart: both must be what the whole catalogue gives once read.
TEST_F(MacBrowseCatalogTest, ItsOrderAndIndexAreThoseOfItsItems)
{
    // The rows aim at places where building piece by piece could differ from building at once:
    // repeated words, letters such as Ü and ß, an arrow, and an emoji that takes two UTF-16 units.
    // Many items share one date, so ties must be settled the same way both times; "t10" also sorts
    // before "t2" as text but after it by number.
    test::execute(*database, R"(
INSERT INTO thread (id, subject, summary, createdAt, updatedAt) VALUES
  ('t1', 'LAUNCH PLANNING FOR THE ÜBER LAUNCH', 'Ship it', 'x', '2026-01-01 10:00:00'),
  ('t2', 'Straße', 'Grün → Plan', 'x', '2026-01-01 10:00:00'),
  ('t10', 'Same date, longer id', NULL, 'x', '2026-01-01 10:00:00');
INSERT INTO asset (id, assetType, title, summary, threadId, taskId, conversationId, draftState, createdAt, updatedAt)
VALUES
  ('d1', 'Email', 'Reply To Everyone', 'Thanks', 't1', 'k1', NULL, 'sent', 'x', '2026-01-01 10:00:00'),
  ('d2', 'memo', 'Memo', NULL, NULL, NULL, 'c1', 'archived', 'x', '2026-01-03 10:00:00'),
  ('d3', 'spreadsheet', 'Unknown type', NULL, NULL, NULL, NULL, NULL, 'x', '2026-01-03 10:00:00'),
  ('d4', 'TaskPlan', 'Plan', NULL, NULL, 'k1', NULL, NULL, 'x', '2026-01-01 10:00:00');
INSERT INTO asset (id, assetType, title, taskId, workSummary, createdAt, updatedAt) VALUES
  ('p1', 'taskplan', '', 'k1', '{"engagedAt":"2026-01-02T10:00:00Z"}', 'x', '2026-01-02 10:00:00');
INSERT INTO task (id, name, status, createdAt, updatedAt) VALUES
  ('k1', 'Write the reply', 'todo', 'x', '2026-01-01 10:00:00'),
  ('k2', 'Alone', 'doing', 'x', '2026-01-02 10:00:00');
INSERT INTO conversation (id, name, type, createdAt, updatedAt) VALUES
  ('c1', 'Named', 'chat', 'x', '2026-01-01 10:00:00');
INSERT INTO transcript (id, name, summary, isDeleted, createdAt, updatedAt) VALUES
  ('m1', 'Standup 🙂', 'Notes', 0, 'x', '2026-01-01 10:00:00');
)");
    const MacBrowseCatalog catalog = load();
    // Three threads, one memory, one chat, two tasks, plan p1 and documents d1 and d2. The unknown
    // type d3 and the idle plan d4 are skipped, and the index must not count them either, as that
    // would shift the positions after them.
    ASSERT_EQ(catalog.items.size(), 10u);
    // Both expected values are computed afresh from the finished items, so this holds the two ways
    // of building together without fixing a particular order.
    EXPECT_EQ(catalog.listOrder, mac_browse::listOrder(catalog.items));
    EXPECT_TRUE(catalog.index == MacBrowseSearchIndex(catalog.items));
}

} // namespace
} // namespace keldra
