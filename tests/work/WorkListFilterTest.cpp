/*
 * Feeds hand-built snapshots to WorkListFilter and checks which rows and sections stay, then
 * checks the words shown when none do. Two of the tests share one six-row sample, so their
 * expected ids depend on its titles, placements and order, and editing one row can change several
 * cases. Rows get their section directly instead of through WorkListSnapshot::build, which keeps
 * placement rules out of these results. The empty state is tested apart, since it takes a filter
 * and a plain count, not a snapshot.
 */
#include "WorkFixtures.h"

#include "work/WorkListFilter.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::workAsset;

WorkListItem listItem(const char* id, WorkSection section, const char* title, bool favorite = false)
{
    WorkListItem item;
    item.row.id = QString::fromLatin1(id);
    item.row.root = workAsset(item.row.id);
    // Titles are read as UTF-8 because some cases use letters such as Ä, which takes two bytes.
    // Read as Latin-1 it would become two characters and the search for it would fail.
    item.row.root.title = QString::fromUtf8(title);
    item.row.root.isFavorite = favorite;
    item.placement.section = section;
    return item;
}

// One item per section, plus an untitled memo, one found by its thread and one by a child.
WorkListSnapshot sample()
{
    WorkListItem byThread = listItem("thread", WorkSection::inProgress, "Budget");
    byThread.row.threadSubject = QStringLiteral("Hiring Loop");
    WorkListItem byChild = listItem("child", WorkSection::quiet, "Notes");
    WorkAsset child = workAsset(QStringLiteral("c1"));
    child.title = QStringLiteral("Launch checklist");
    // The mark sits on the child while its parent has none, so a favourites filter that looked
    // below the root would wrongly list this row.
    child.isFavorite = true;
    byChild.row.children = {child};
    WorkListItem untitled = listItem("untitled", WorkSection::working, "");
    return {{listItem("needs", WorkSection::needsYou, "Quarterly plan", true), untitled,
             listItem("progress", WorkSection::inProgress, "Draft reply"), byThread, byChild,
             listItem("gone", WorkSection::archived, "Old plan")}};
}

std::vector<QString> shownIds(const WorkListFilter& filter)
{
    std::vector<QString> ids;
    for (const WorkListSection& section : filter.visibleSections(sample()))
        for (const WorkListItem& item : section.items)
            ids.push_back(item.row.id);
    return ids;
}

TEST(WorkListFilterTest, ScopeSearchAndFavouritesNarrowTheList)
{
    struct Case {
        const char* name;
        WorkListFilter filter;
        std::vector<QString> ids;
    };
    // Two sample titles hold "plan", those of "needs" and "gone", yet the PLAN search gives just
    // "needs" because the scope still removes archived rows.
    const Case cases[] = {
        {"all never lists archived work", {}, {"needs", "untitled", "progress", "thread", "child"}},
        {"archived lists only archived work", {WorkScope::archived}, {"gone"}},
        {"the query is trimmed and case is ignored", {WorkScope::all, QStringLiteral("  PLAN \n")}, {"needs"}},
        {"an empty title matches its untitled name", {WorkScope::all, QStringLiteral("untitled")}, {"untitled"}},
        {"an empty title matches its kind", {WorkScope::all, QStringLiteral("memo")}, {"untitled"}},
        {"the thread subject matches", {WorkScope::all, QStringLiteral("hiring")}, {"thread"}},
        {"a child's title keeps the whole item", {WorkScope::all, QStringLiteral("checklist")}, {"child"}},
        {"only spaces filter nothing", {WorkScope::inProgress, QStringLiteral("   ")}, {"progress", "thread"}},
        {"a favourite child does not count", {WorkScope::all, QString(), true}, {"needs"}},
        {"search and favourites both hold", {WorkScope::all, QStringLiteral("draft"), true}, {}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(shownIds(test.filter), test.ids) << test.name;
}

// ASCII titles are matched in place, every other one lowered first: both must keep what
// lowering keeps.
TEST(WorkListFilterTest, ASearchKeepsWhatTheLoweredTitleHolds)
{
    struct Case {
        const char* title;
        QString search;
        bool kept;
    };
    // A compare that folds case would find the long s in "Plans", so the in-place match has to
    // reject it. The lowered Izmir title starts with "i", a combining dot, then "z": "i" is found,
    // "iz" is not.
    const Case cases[] = {
        {"Quarterly plan", QStringLiteral("Q"), true},
        {"Quarterly plan", QStringLiteral("plans"), false},
        {"Ärger im Büro", QStringLiteral("ÄRGER"), true},
        // A long s folds to "s" but does not lower to it.
        {"Plans", QStringLiteral("\u017F"), false},
        // A dotted capital I lowers to "i" and a combining dot.
        {"\u0130zmir trip", QStringLiteral("iz"), false},
        {"\u0130zmir trip", QStringLiteral("i"), true},
    };
    for (const Case& test : cases) {
        const WorkListSnapshot snapshot{{listItem("one", WorkSection::inProgress, test.title)}};
        // With a single row the section count is a yes or no: 1 when the title matched, 0 when its
        // section went with it.
        EXPECT_EQ(WorkListFilter({WorkScope::all, test.search}).visibleSections(snapshot).size(), test.kept ? 1u : 0u)
            << test.title << " / " << test.search.toStdString();
    }
}

TEST(WorkListFilterTest, SectionsLeftEmptyAreDropped)
{
    const std::vector<WorkListSection> sections =
        WorkListFilter{WorkScope::all, QStringLiteral("budget")}.visibleSections(sample());
    // Ends the test on a wrong size, since the next checks read sections[0]. "Draft reply" shares
    // this section with "Budget", so finding one item also shows that rows go from a section that
    // stays.
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].section, WorkSection::inProgress);
    EXPECT_EQ(sections[0].items.size(), 1u);
}

TEST(WorkListFilterTest, TheEmptyStateTakesTheFirstRuleThatApplies)
{
    struct Case {
        const char* name;
        WorkListFilter filter;
        int count;
        QString symbol;
        QString title;
        bool createNew;
    };
    // A count of 0 takes the scope's own words, then a search decides, then favourites, and
    // otherwise the scope's words are used again. With a blank search and 4 rows the working scope
    // therefore still says "Nothing is running".
    const Case cases[] = {
        {"a search with work in the scope", {WorkScope::quiet, QStringLiteral("x")}, 3, "tray", "No matching work", false},
        {"a search under archived", {WorkScope::archived, QStringLiteral("x")}, 1, "archivebox", "No matching work", false},
        {"search goes before favourites", {WorkScope::all, QStringLiteral("x"), true}, 2, "tray", "No matching work", false},
        {"favourites with work in the scope", {WorkScope::all, QString(), true}, 2, "star", "No favorite work", false},
        {"an empty scope shows its own words despite a search", {WorkScope::needsYou, QStringLiteral("x")}, 0, "tray",
         "Nothing needs you", false},
        {"only spaces count as no search", {WorkScope::working, QStringLiteral("  ")}, 4, "tray", "Nothing is running",
         false},
        {"all with nothing offers Create New", {}, 0, "tray", "No work in progress", true},
        {"in progress with nothing", {WorkScope::inProgress}, 0, "tray", "No work in progress", false},
        {"archived with nothing", {WorkScope::archived}, 0, "archivebox", "No archived work", false},
    };
    for (const Case& test : cases) {
        const WorkListEmptyState state = WorkListEmptyState::of(test.filter, test.count);
        EXPECT_EQ(state.symbol, test.symbol) << test.name;
        EXPECT_EQ(state.title, test.title) << test.name;
        EXPECT_EQ(state.offersCreateNew, test.createNew) << test.name;
    }
    EXPECT_EQ(WorkListEmptyState::of({WorkScope::inProgress}, 0).message, QStringLiteral("Work you changed lately shows up here."));
}

} // namespace
} // namespace keldra
