/*
 * Checks the plain data and functions behind the launcher's Create and Import views, without
 * showing a window. The Create table is built from a list of voice packs, and the filter and the
 * grid moves then work on that table by item and by index. The Import kinds are filtered by their
 * texts, and the icon names of both tables and of the search actions are looked up among the drawn
 * symbols.
 */
#include "launcher/views/LauncherCreateItem.h"
#include "launcher/views/LauncherCreateView.h"
#include "launcher/views/LauncherImportView.h"
#include "search/MacSearchSection.h"
#include "ui/Symbols.h"

#include <gtest/gtest.h>

using namespace keldra;

namespace {

// Reduces the items to their ids in table order, so one comparison covers both which items are
// there and their sequence.
QStringList ids(const std::vector<LauncherCreateItem>& items)
{
    QStringList list;
    for (const LauncherCreateItem& item : items)
        list << item.id;
    return list;
}

// Five packs fill exactly one row of the five-column grid used in the move test.
const std::vector<MemoryType> fivePacks{MemoryType::meeting, MemoryType::oneOnOne, MemoryType::standup,
                                        MemoryType::userInterview, MemoryType::quickCapture};

TEST(LauncherCreateItem, TheTableHasTheNoteEachVoicePackThenTheDocuments)
{
    EXPECT_EQ(ids(LauncherCreateItem::make({})),
              QStringList({"note.text", "document.blank", "document.email", "document.scientific"}));
    const std::vector<LauncherCreateItem> items = LauncherCreateItem::make(fivePacks);
    // One note, five voice packs and three documents.
    EXPECT_EQ(items.size(), 9u);
    EXPECT_EQ(items[1].id, QStringLiteral("voice.meeting"));
    EXPECT_EQ(items[1].action, LauncherAction(launcher_action::StartRecording{MemoryType::meeting}));
    // The last item's id is "document.scientific", yet its action carries the analysis type, so an
    // id can't be used to derive the type.
    EXPECT_EQ(items.back().action, LauncherAction(launcher_action::NewDocument{TaskActionType::analysis}));
}

TEST(LauncherCreateItem, TheFilterTrimsSpacesButNotLineBreaks)
{
    const std::vector<LauncherCreateItem> items = LauncherCreateItem::make({});
    // A query of blanks alone is empty after trimming and keeps the whole table, and case is
    // ignored. "note" also finds document.scientific, whose id lacks the word, so the filter reads
    // more than the id.
    const struct {
        QString query;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("   "), ids(items)},
        {QStringLiteral("  EMAIL\t"), {"document.email"}},
        {QStringLiteral("note"), {"note.text", "document.scientific"}},
        {QStringLiteral("email\n"), {}},
        {QStringLiteral("zzz"), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ids(launcher_create::filteredItems(items, c.query)), c.expected) << c.query.toStdString();
}

TEST(LauncherCreateItem, GridMovesGoRowBySectionBySection)
{
    // Note: 0. Voice: 1..5 (a row of five). Document: 6..8.
    const std::vector<LauncherCreateItem> items = LauncherCreateItem::make(fivePacks);
    using M = LauncherGridMove;
    // A vertical move keeps the column within the next section and clamps it to what is there.
    // From 8, column 2 of the documents, up gives 1 + 2 = 3; from 5, column 4 of the voice row,
    // down finds only three documents and ends on 8. A move with nowhere to go stays put, and an
    // index outside the table, such as 9 or -1, goes to 0.
    const struct {
        M move;
        int from;
        int to;
    } cases[] = {
        {M::left, 0, 0},  {M::right, 8, 8}, {M::right, 3, 4}, {M::down, 0, 1}, {M::down, 5, 8},
        {M::down, 7, 7},  {M::up, 0, 0},    {M::up, 3, 0},    {M::up, 8, 3},   {M::up, 6, 1},
        {M::down, 9, 0},  {M::left, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(launcher_create::gridTarget(c.move, c.from, items, 5), c.to) << int(c.move) << " from " << c.from;
    // A section longer than a row: down moves a row, a short last row clamps to its end.
    const std::vector<LauncherCreateItem> many = LauncherCreateItem::make(
        {MemoryType::meeting, MemoryType::oneOnOne, MemoryType::standup, MemoryType::userInterview,
         MemoryType::jobInterview, MemoryType::quickCapture, MemoryType::interview});
    // Here the voice packs are 1..7, in rows 1..5 and 6..7. Index 5 is column 4, and the short row
    // ends at column 1, which is 7.
    EXPECT_EQ(launcher_create::gridTarget(M::down, 5, many, 5), 7);
    // Index 9 is column 1 of the documents 8..10, so up enters the voice section by its last row:
    // 6 + 1 = 7.
    EXPECT_EQ(launcher_create::gridTarget(M::up, 9, many, 5), 7);
}

TEST(LauncherCreateItem, DeliverablesAreNamedByTheirOwnWords)
{
    EXPECT_EQ(launcher_deliverable::displayName(LauncherDeliverable::automatic()), QStringLiteral("Document"));
    EXPECT_EQ(launcher_deliverable::displayName({TaskActionType::analysis}), QStringLiteral("Notebook"));
    EXPECT_EQ(launcher_deliverable::displayName({TaskActionType::email}), QStringLiteral("Email"));
    EXPECT_NE(LauncherDeliverable::automatic(), LauncherDeliverable{TaskActionType::email});
}

TEST(LauncherCreateItem, ATaskLineTakesEveryLineBreakAsOneSpace)
{
    // A carriage return with its line feed counts as one break, so "\r\n\n" becomes two spaces and
    // not three. The Unicode line separator and next-line character count as breaks too, and outer
    // spaces stay.
    const struct {
        QString pasted;
        QString stored;
    } cases[] = {
        {QStringLiteral("two\nwords"), QStringLiteral("two words")},
        {QStringLiteral("two\r\n\nwords"), QStringLiteral("two  words")},
        {QStringLiteral("a\u2028b\u0085c"), QStringLiteral("a b c")},
        {QStringLiteral("  kept  "), QStringLiteral("  kept  ")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LauncherCreateView::singleLine(c.pasted), c.stored);
}

// A symbol name without a drawing leaves its row without an icon and says nothing.
TEST(LauncherImportKind, EveryRowsSymbolIsDrawn)
{
    for (const LauncherImportKind& kind : LauncherImportKind::all())
        EXPECT_TRUE(Symbols::exists(kind.icon)) << kind.icon.toStdString();
    for (const LauncherCreateItem& item : LauncherCreateItem::all())
        EXPECT_TRUE(Symbols::exists(item.icon)) << item.icon.toStdString();
    // The search list's action rows, and the sign-in row's return key.
    for (int kind = int(MacSearchAction::Kind::askKeldra); kind <= int(MacSearchAction::Kind::tryMeaningSearch); ++kind) {
        // The loop walks the enumerators by number, so they must be contiguous, and a kind placed
        // after tryMeaningSearch would not be visited.
        const QString icon = MacSearchAction::of(MacSearchAction::Kind(kind)).icon();
        EXPECT_TRUE(Symbols::exists(icon)) << icon.toStdString();
    }
    EXPECT_TRUE(Symbols::exists(QStringLiteral("return")));
}

TEST(LauncherImportKind, TheFilterReadsTitleAndSubtitle)
{
    // "srt" and "ipynb" are not in the titles they find, so these rows depend on the subtitle.
    // "text" finds two kinds, which must come in table order. The no-break space is trimmed like a
    // plain one.
    const struct {
        QString query;
        QStringList titles;
    } cases[] = {
        {QStringLiteral("srt"), {"Transcription"}},
        {QStringLiteral("memory"), {"Recording"}},
        {QStringLiteral(" WORD "), {"Document"}},
        {QStringLiteral("ipynb"), {"Jupyter notebook"}},
        {QStringLiteral("text"), {"Notes", "Document"}},
        {QStringLiteral("xyz"), {}},
        // Spaces and tabs are trimmed, a line break is not.
        {QStringLiteral("\t srt\u00A0"), {"Transcription"}},
        {QStringLiteral("srt\n"), {}},
    };
    for (const auto& c : cases) {
        QStringList titles;
        for (const LauncherImportKind& kind : LauncherImportKind::filtered(c.query))
            titles << kind.title;
        EXPECT_EQ(titles, c.titles) << c.query.toStdString();
    }
}

} // namespace
