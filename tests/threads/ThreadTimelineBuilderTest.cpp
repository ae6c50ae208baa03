/*
 * Checks how nodes, timeline events and work items are merged into one ordered list of rows, with
 * an origin entry and a map from entries to the rows that show them. Helpers make small inputs,
 * build() turns them into a timeline, and describe() flattens its rows into strings that a table
 * can compare. Other tests cover what is derived from the same data: tear seeds, source keys and
 * titles, the target a source opens, and mail senders.
 */
#include "threads/ThreadTimelineBuilder.h"

#include "core/Fnv1a64.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using Builder = ThreadTimelineBuilder;
using Role = Builder::Piece::Role;

// The thread id is the source key of a mail, so nodes made with the default g1 belong to one
// source; pass another id, such as g2, for a separate one.
APIThreadNode mailNode(QString id, std::optional<QString> text, QString internalDate, QString threadId = "g1",
                       QString from = "Dana <dana@example.com>")
{
    APIEmailMetadata mail;
    mail.internalDate = std::move(internalDate);
    mail.threadId = std::move(threadId);
    mail.from = std::move(from);
    mail.subject = QStringLiteral("Budget");
    return APIThreadNode{std::move(id), std::move(text), QStringLiteral("email"), APIThreadNodeMetadata(mail)};
}

// The file name supplies the source id: nodes of m1.json share the source m1, which events refer
// to as t:m1.
APIThreadNode transcriptNode(QString id, std::optional<QString> text, QString fileName,
                             std::optional<QString> created = std::nullopt)
{
    APIFileMetadata file;
    file.file_name = std::move(fileName);
    file.creation_date = std::move(created);
    return APIThreadNode{std::move(id), std::move(text), QStringLiteral("transcript"), APIThreadNodeMetadata(file)};
}

APIThreadNode genericNode(QString id)
{
    return APIThreadNode{std::move(id), QStringLiteral("note"), QStringLiteral("doc"), APIThreadNodeMetadata()};
}

// The units are node ids in display order. They may repeat or name no node, and build() has to
// cope with both.
APIThreadTimelineEvent timelineEvent(QString eventId, std::vector<QString> units, std::optional<QString> occurredAt = {},
                             QString title = "Standup")
{
    APIThreadTimelineEvent made{std::move(eventId), QStringLiteral("transcript"), std::move(occurredAt),
                                std::move(title), {}};
    for (QString& unit : units)
        made.excerpts.push_back({std::move(unit), std::nullopt});
    return made;
}

APIThreadWorkUpdate workUpdate(QString id, std::optional<Timestamp> at)
{
    APIThreadWorkUpdate update;
    update.id = std::move(id);
    update.text = QStringLiteral("Shipped");
    update.occurredAt = at;
    return update;
}

// Midnight UTC, so march(2) equals the mail date 2026-03-02T00:00:00Z exactly; the tie cases
// depend on this.
Timestamp march(int d)
{
    return Timestamp{std::chrono::sys_days{std::chrono::year{2026} / 3 / d}};
}

// One line per row: its kind and id, and a piece's role.
std::vector<QString> describe(const Builder::Timeline& timeline)
{
    // Indexed by the numeric value of Role, so the names must stay in the enum's order, and a new
    // role needs a name here or the lookup reads past the array.
    static const char* roles[] = {"single", "top", "middle", "bottom"};
    std::vector<QString> lines;
    for (const Builder::Row& row : timeline.rows) {
        if (const Builder::Piece* piece = row.piece())
            lines.push_back(QStringLiteral("piece:%1:%2").arg(piece->entry.id, roles[int(piece->role)]));
        else if (row.entry())
            lines.push_back(QStringLiteral("entry:") + row.id());
        else
            lines.push_back(row.id());
    }
    return lines;
}

// An event naming several entries becomes a sheet with one piece per entry that has text. Repeated
// and unknown ids are dropped: B, C, D, C, missing gives B on top, C in the middle and D at the
// bottom. If no entry has text, the first stands for the whole sheet. An event naming one entry
// gives a plain entry row, as t:m2 does with Q.
TEST(ThreadTimelineBuilderTest, BuildsRowsOriginAndRowIdsFromAReply)
{
    const struct {
        const char* name;
        std::vector<APIThreadNode> nodes;
        std::vector<APIThreadTimelineEvent> events;
        std::vector<APIThreadWorkUpdate> updates;
        // A user update's id can match a transcript file: n9 claims n9.json, so t1 loses its row,
        // its place in the map and its chance to be the origin, despite having the only date.
        std::vector<APIThreadUserUpdate> userUpdates;
        std::vector<QString> rows;
        // The earliest dated entry, or the first one when none is dated. It need not have a row of
        // its own: with E blank and F spoken, the origin is E while the row shown is F.
        std::optional<QString> origin;
        // Finds the row for entries that have none of their own: the blank E maps to F, and mail
        // m2, which no event names, maps to m1 because its source is already shown.
        std::map<QString, QString> rowIdByEntryId;
    } cases[] = {
        {"empty", {}, {}, {}, {}, {}, std::nullopt, {}},
        {"dated ascending, undated last, origin the earliest dated",
         {genericNode("u"), mailNode("b", "b", "2026-03-05T10:00:00Z"), mailNode("a", "a", "2026-03-02T10:00:00Z")},
         {}, {}, {},
         {"entry:a", "entry:b", "entry:u"}, "a", {{"a", "a"}, {"b", "b"}, {"u", "u"}}},
        {"one source's excerpts form one torn sheet",
         {transcriptNode("B", "one", "m1.json"), transcriptNode("C", "two", "m1.json"),
          transcriptNode("D", "three", "m1.json")},
         {timelineEvent("t:m1", {"B", "C", "D", "C", "missing"}, "2026-03-01T09:00:00Z")}, {}, {},
         {"piece:B:top", "piece:C:middle", "piece:D:bottom"}, "B", {{"B", "B"}, {"C", "C"}, {"D", "D"}}},
        {"an entry without text is covered by the first piece",
         {transcriptNode("E", " ", "m1.json"), transcriptNode("F", "said", "m1.json")},
         {timelineEvent("t:m1", {"E", "F"})}, {}, {},
         {"piece:F:single"}, "E", {{"E", "F"}, {"F", "F"}}},
        {"a sheet of entries without text is one piece of its first, covering all",
         {transcriptNode("E", "", "m1.json"), transcriptNode("G", std::nullopt, "m1.json")},
         {timelineEvent("t:m1", {"E", "G"})}, {}, {},
         {"piece:E:single"}, "E", {{"E", "E"}, {"G", "E"}}},
        {"an entry named by two events shows in both, mapped to the later",
         {transcriptNode("P", "one", "m1.json"), transcriptNode("Q", "two", "m1.json")},
         {timelineEvent("t:m1", {"P", "Q"}), timelineEvent("t:m2", {"Q"})}, {}, {},
         {"piece:P:top", "piece:Q:bottom", "entry:Q"}, "P", {{"P", "P"}, {"Q", "Q"}}},
        {"an unnamed entry of a shown source is an alias of its row, a stranger a loose row",
         {mailNode("m1", "hi", "2026-03-01T09:00:00Z"), mailNode("m2", "re", "2026-03-01T09:00:00Z"),
          mailNode("x", "other", "2026-03-02T09:00:00Z", "g2")},
         {timelineEvent("e|g1|Dana <dana@example.com>|2026-03-01T09:00:00Z||Budget", {"m1"})}, {}, {},
         {"entry:m1", "entry:x"}, "m1", {{"m1", "m1"}, {"m2", "m1"}, {"x", "x"}}},
        {"work items follow rows of their date, undated ones come last",
         {mailNode("a", "a", "2026-03-02T00:00:00Z"), mailNode("b", "b", "2026-03-04T00:00:00Z")}, {},
         {workUpdate("late", std::nullopt), workUpdate("same", march(2)), workUpdate("early", march(1))},
         {APIThreadUserUpdate{"n9", "Mine", "", march(2)}},
         {"update:early", "entry:a", "update:same", "user-update:n9", "entry:b", "update:late"}, "a",
         {{"a", "a"}, {"b", "b"}}},
        {"a user update's note leaves the transcripts",
         {transcriptNode("t1", "note text", "n9.json", "2026-03-01T00:00:00Z"), genericNode("g")},
         {timelineEvent("t:n9", {"t1"})}, {}, {APIThreadUserUpdate{"n9", "Mine", "", march(3)}},
         {"entry:g", "user-update:n9"}, "g", {{"g", "g"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Builder::Timeline timeline = Builder::build(c.nodes, c.events, c.updates, {}, c.userUpdates);
        EXPECT_EQ(describe(timeline), c.rows);
        EXPECT_EQ(timeline.originEntryId, c.origin);
        EXPECT_EQ(timeline.rowIdByEntryId, c.rowIdByEntryId);
    }
}

// An item goes before the first dated row that is later than it, so on an equal date it follows
// the row.
TEST(ThreadTimelineBuilderTest, MergesDatedItemsIntoRowsInOneOrder)
{
    const auto snapshot = [](QString id, std::optional<Timestamp> at) {
        return APIThreadWork::Snapshot{std::move(id), QStringLiteral("Plan"), false, at};
    };
    // An undated event of undated transcripts leads the rows: its row releases nothing.
    const std::vector<APIThreadNode> nodes = {transcriptNode("t", "said", "m1.json"),
                                              mailNode("a", "a", "2026-03-02T00:00:00Z"),
                                              mailNode("b", "b", "2026-03-04T00:00:00Z", "g2")};
    const std::vector<APIThreadTimelineEvent> events = {timelineEvent("t:m1", {"t"})};
    const struct {
        const char* name;
        // The sort must be stable: u9, u3, u8, u8b come out as u3, u8, u8b, u9, with u3 landing
        // between a (March 2) and b (March 4).
        std::vector<APIThreadWorkUpdate> updates;
        // A dated snapshot does not overtake an undated update: late precedes s9. Date order
        // therefore holds within a kind, not across the whole tail.
        std::vector<APIThreadWork::Snapshot> snapshots;
        std::vector<APIThreadUserUpdate> userUpdates;
        std::vector<QString> rows;
    } cases[] = {
        {"items wait past an undated row for the next dated one", {workUpdate("u1", march(1))},
         {snapshot("s1", march(1))}, {APIThreadUserUpdate{"n1", "Mine", "", march(1)}},
         {"entry:t", "update:u1", "work:s1", "user-update:n1", "entry:a", "entry:b"}},
        {"at a row's date: the row, then update, snapshot, user update", {workUpdate("u2", march(2))},
         {snapshot("s2", march(2))}, {APIThreadUserUpdate{"n2", "Mine", "", march(2)}},
         {"entry:t", "entry:a", "update:u2", "work:s2", "user-update:n2", "entry:b"}},
        {"sorted by date, ties in input order, after the last row",
         {workUpdate("u9", march(9)), workUpdate("u3", march(3)), workUpdate("u8", march(8)),
          workUpdate("u8b", march(8))},
         {}, {},
         {"entry:t", "entry:a", "update:u3", "entry:b", "update:u8", "update:u8b", "update:u9"}},
        {"an undated update holds back later kinds behind it", {workUpdate("late", std::nullopt)},
         {snapshot("s9", march(9)), snapshot("s0", std::nullopt)}, {},
         {"entry:t", "entry:a", "entry:b", "update:late", "work:s9", "work:s0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(describe(Builder::build(nodes, events, c.updates, c.snapshots, c.userUpdates)), c.rows);
    }
}

// Pieces that meet at a tear need the same edge, so the seed belongs to the seam between them. The
// sheet's outer edges have no seam and therefore no seed.
TEST(ThreadTimelineBuilderTest, PiecesOfOneSheetShareTheirSeamsAndTheEventsTitle)
{
    const Builder::Timeline timeline = Builder::build(
        {transcriptNode("B", "one", "m1.json"), transcriptNode("C", "two", "m1.json"),
         transcriptNode("D", "three", "m1.json")},
        {timelineEvent("t:m1", {"B", "C", "D"}, std::nullopt, "")}, {}, {}, {});
    // Stops the test on a wrong count, since the lines below index three rows.
    ASSERT_EQ(timeline.rows.size(), 3u);
    const Builder::Piece& top = *timeline.rows[0].piece();
    const Builder::Piece& middle = *timeline.rows[1].piece();
    const Builder::Piece& bottom = *timeline.rows[2].piece();
    EXPECT_EQ(top.title, "Meeting");
    EXPECT_EQ(middle.sheetKey, "B");
    EXPECT_FALSE(top.topTearSeed());
    // The seed hashes the sheet key, which is the first entry's id, and the seam's index counted
    // from zero, so the tear between B and C comes from B#0.
    EXPECT_EQ(top.bottomTearSeed(), fnv1a64("B#0"));
    EXPECT_EQ(middle.topTearSeed(), top.bottomTearSeed());
    EXPECT_EQ(middle.bottomTearSeed(), bottom.topTearSeed());
    EXPECT_FALSE(bottom.bottomTearSeed());
    EXPECT_EQ(fnv1a64(""), 14695981039346656037ULL);
}

// Nodes with the same type and source id collapse into one source, placed where the first of them
// stood: a and b share email:g1. Both .m7.json and m7.txt give m7, since the leading dot and the
// extension are dropped. A node without metadata is keyed by its own id, as in doc:g.
TEST(ThreadTimelineBuilderTest, SourcesAreKeyedByTypeAndSourceIdInNodeOrder)
{
    const std::vector<APIThreadNode> nodes = {mailNode("a", "", "", "g1"), transcriptNode("t", "", ".m7.json"),
                                              mailNode("b", "", "", "g1"), mailNode("c", "", "", ""),
                                              transcriptNode("u", "", "m7.txt"), genericNode("g")};
    // The event names no units; its id alone links it to the transcript, and its title is trimmed
    // before use.
    const std::vector<APIThreadTimelineEvent> events = {timelineEvent("t:m7", {}, std::nullopt, "  Design review\n")};
    std::vector<QString> keys;
    std::vector<QString> titles;
    for (const Builder::Source& source : Builder::sources(nodes, events)) {
        keys.push_back(source.id);
        titles.push_back(source.title);
    }
    EXPECT_EQ(keys, (std::vector<QString>{"email:g1", "transcript:m7", "email:c", "doc:g"}));
    EXPECT_EQ(titles, (std::vector<QString>{"Budget", "Design review", "Budget", "Source"}));
}

TEST(ThreadTimelineBuilderTest, SourceTargetsOpenTranscriptsAndMailLinks)
{
    const Builder::Timeline timeline =
        Builder::build({transcriptNode("t", "x", "m7.json"), mailNode("m", "x", "", "18c2ab"), genericNode("g")},
                       {}, {}, {}, {});
    // The checks rely on timeline.entries keeping the order of the nodes above: 0 is the
    // transcript, 1 the mail, 2 the generic node.
    const auto target = [&](int i) { return Builder::sourceTarget(timeline.entries[i]); };
    ASSERT_TRUE(target(0) && target(0)->transcript());
    EXPECT_EQ(target(0)->transcript()->id, "m7");
    ASSERT_TRUE(target(1) && target(1)->email());
    EXPECT_EQ(target(1)->email()->url.scheme(), "https");
    // A node without metadata has nothing to open, so callers must handle an empty target.
    EXPECT_FALSE(target(2));
}

// The address comes from a closed pair of angle brackets and the name from the text before it,
// without quotes. If there is no name, the address serves as both. With no closed pair, as in a >
// b <c or a bare address, the whole text becomes the name and the address stays unset.
TEST(ThreadTimelineBuilderTest, ParsesSendersOfMail)
{
    const struct {
        std::optional<QString> from;
        Builder::Sender sender;
    } cases[] = {
        {"Dana Reyes <dana@example.com>", {"Dana Reyes", "dana@example.com"}},
        {"\"Dana\" <dana@example.com>", {"Dana", "dana@example.com"}},
        {"<dana@example.com>", {"dana@example.com", "dana@example.com"}},
        {"dana@example.com", {"dana@example.com", std::nullopt}},
        {"a > b <c", {"a > b <c", std::nullopt}},
        {"Dana <>", {"Dana", std::nullopt}},
        {"  ", {}},
        {std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.value_or("(none)").toStdString());
        EXPECT_EQ(Builder::parseSender(c.from), c.sender);
    }
}

} // namespace
} // namespace keldra
