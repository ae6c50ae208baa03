/*
 * Checks which threads the home list shows and which rows it builds from them, by calling
 * home_list::visibleThreads and home_list::rows on small hand-made lists. Helpers flatten each
 * result to a list of strings, so one comparison covers content, order and count together. The
 * fixture keeps the lists and loading flags as plain members; tests change those and call
 * sources() anew for each expectation. Search is also tested alone, with letters whose lower case
 * goes beyond ASCII.
 */
#include "home/HomeListContent.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace keldra {
namespace {

using namespace Qt::StringLiterals;

ThreadTrack track(QString id, ThreadListSection section, QString title = {}, bool favorite = false)
{
    ThreadTrack track;
    track.id = std::move(id);
    track.section = section;
    // An omitted title becomes the id. It is read from track.id because the parameter id has
    // already been moved from.
    track.title = title.isEmpty() ? track.id : std::move(title);
    track.isFavorite = favorite;
    return track;
}

QStringList ids(const std::vector<const ThreadTrack*>& tracks)
{
    QStringList result;
    for (const ThreadTrack* t : tracks)
        result << t->id;
    return result;
}

// A row's short name: "#action:2" for a header, the id for a Thread or archived item.
QString describe(const HomeListRow& row)
{
    if (const auto* header = std::get_if<HomeSectionRow>(&row))
        return QString("#%1:%2").arg(thread_list_section::toRaw(header->section)).arg(header->count);
    if (const auto* t = std::get_if<HomeThreadRow>(&row))
        return t->track->id;
    if (const auto* item = std::get_if<ArchivedThreadItem>(&row))
        return "archived:" + item->id;
    if (std::holds_alternative<HomeLoadingMoreRow>(row))
        return "loading";
    // Only the empty state should be left here; std::get throws std::bad_variant_access for
    // another kind of row, so a new kind cannot pass as an empty state.
    return "empty:" + std::get<HomeListEmptyState>(row).subtitle;
}

QStringList describe(const std::vector<HomeListRow>& rows)
{
    QStringList result;
    for (const HomeListRow& row : rows)
        result << describe(row);
    return result;
}

class HomeListContentTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so a test may clear a list or set a flag
    // without affecting the next one.
    HomeListContentTest()
    {
        // The input order R1, A1, O1, A2 differs from the expected A1, A2, O1, R1, so a result
        // that was not grouped by section would fail.
        threads = {track("R1", ThreadListSection::resolved, "Q3 budget review"),
                   track("A1", ThreadListSection::action, "Invoice", true),
                   track("O1", ThreadListSection::other, "Lunch"),
                   track("A2", ThreadListSection::action, "Hiring")};
        // Indices follow the list above: 2 is O1 and 3 is A2. The word "budget" is thus in the
        // title of R1 but only in the summary of O1.
        threads[2].summary = "About the BUDGET";
        threads[3].statusHeadline = "Waiting on legal";
        archived = {ArchivedThreadItem{"X1", "Old budget", "", 0, std::nullopt},
                    ArchivedThreadItem{"X2", "", "misc notes", 0, std::nullopt}};
    }

    // The members are filled by position, and the two thread flags are both bool, so swapping them
    // would still compile.
    HomeListSources sources() const { return {threads, threadsLoading, loadingMore, archived, archivedLoading}; }

    std::vector<ThreadTrack> threads;
    std::vector<ArchivedThreadItem> archived;
    bool threadsLoading = false;
    bool loadingMore = false;
    bool archivedLoading = false;
};

TEST_F(HomeListContentTest, VisibleThreadsFollowScopeFavouritesAndSearch)
{
    struct Case {
        HomeListFilter filter;
        QStringList expected;
    };
    // A search of nothing but white space counts as no search. Favourites and search must both
    // hold: "budget" finds O1 and R1, the only favourite is A1, so together they leave nothing.
    const std::vector<Case> cases = {
        {{}, {"A1", "A2", "O1", "R1"}},
        {{" \n\t ", false, MacThreadScope::all}, {"A1", "A2", "O1", "R1"}},
        {{"  Budget ", false, std::nullopt}, {"O1", "R1"}},          // title or summary, trimmed
        {{"legal"}, {"A2"}},                                           // status headline
        {{"", true}, {"A1"}},                                          // favourites only
        {{"budget", true}, {}},                                        // favourite and matching
        {{"", false, MacThreadScope::action}, {"A1", "A2"}},
        {{"", false, MacThreadScope::archived}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(home_list::visibleThreads(threads, c.filter)), c.expected) << c.filter.searchText.toStdString();
}

// The search lowercases the text and the query alike, in plain ASCII and beyond it.
TEST(HomeListSearchTest, MatchesWhateverTheCaseInAndBeyondAscii)
{
    const std::vector<ThreadTrack> threads = {track("T1", ThreadListSection::other, "Quarterly BUDGET Review"),
                                              track("T2", ThreadListSection::other, "ÉCOLE Straße Budget"),
                                              track("T3", ThreadListSection::other, "Budge"),
                                              track("T4", ThreadListSection::other, u"\u212Aelvin scale"_s)};
    const auto found = [&](const QString& search) { return ids(home_list::visibleThreads(threads, {search})); };
    EXPECT_EQ(found("budget"), QStringList({"T1", "T2"}));
    // The space inside the query counts: T1 has "budget r" in "budget review", while the text of
    // T2 ends after "budget".
    EXPECT_EQ(found("BuDgEt r"), QStringList({"T1"}));
    EXPECT_EQ(found("école"), QStringList({"T2"}));
    // Lowercasing turns the query into "strasse" but leaves the ß of T2 as it is, so the two do
    // not meet.
    EXPECT_EQ(found("STRASSE"), QStringList());
    EXPECT_EQ(found("straße b"), QStringList({"T2"}));
    EXPECT_EQ(found("é"), QStringList({"T2"}));
    EXPECT_EQ(found("budge"), QStringList({"T1", "T2", "T3"}));
    EXPECT_EQ(found("budgets"), QStringList());
    // The Kelvin sign lowers to an ASCII k, so only the full mapping finds it.
    EXPECT_EQ(found("KELVIN"), QStringList({"T4"}));
    EXPECT_EQ(found("elvin s"), QStringList({"T4"}));
}

TEST_F(HomeListContentTest, RowsGroupUnderHeadersOnlyForAllAndFollowArchivedScope)
{
    struct Case {
        HomeListFilter filter;
        QStringList expected;
    };
    // A header counts the threads left by the filter, not all in its section: action has two, but
    // favourites alone give "#action:1". A section left without threads has no header. With a
    // scope set, the empty text names the scope even though a search is active too.
    const std::vector<Case> cases = {
        {{}, {"#action:2", "A1", "A2", "#other:1", "O1", "#resolved:1", "R1"}},
        {{"", false, MacThreadScope::all}, {"#action:2", "A1", "A2", "#other:1", "O1", "#resolved:1", "R1"}},
        {{"", false, MacThreadScope::action}, {"A1", "A2"}},
        {{"budget", false, MacThreadScope::archived}, {"archived:X1"}},
        {{"", true, MacThreadScope::archived}, {"archived:X1", "archived:X2"}},  // favourites do not apply
        {{"nothing", false, MacThreadScope::resolved}, {"empty:No Threads in Resolved."}},
        {{"", true}, {"#action:1", "A1"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(home_list::rows(sources(), c.filter)), c.expected) << c.filter.searchText.toStdString();
}

TEST_F(HomeListContentTest, EmptyStatesSayWhyAndWaitForLoads)
{
    const HomeListFilter noMatch{"zzz"};
    EXPECT_EQ(describe(home_list::rows(sources(), noMatch)), QStringList{"empty:Nothing matches your search."});

    // The lists are unchanged and still match nothing; the flag alone holds the message back.
    threadsLoading = true;
    EXPECT_TRUE(home_list::rows(sources(), noMatch).empty()) << "no empty state while a load runs";

    threadsLoading = false;
    threads.clear();
    EXPECT_EQ(describe(home_list::rows(sources(), {})),
              QStringList{"empty:Email and transcript threads will appear here."});

    // The search stays "zzz" to the end of the test. While the archive has items, the message
    // blames the search; once it is cleared, the archive's own introduction appears instead.
    const HomeListFilter archivedScope{"zzz", false, MacThreadScope::archived};
    EXPECT_EQ(describe(home_list::rows(sources(), archivedScope)), QStringList{"empty:Nothing matches your search."});
    archivedLoading = true;
    EXPECT_TRUE(home_list::rows(sources(), archivedScope).empty());
    archivedLoading = false;
    archived.clear();
    EXPECT_EQ(describe(home_list::rows(sources(), archivedScope)),
              QStringList{"empty:Threads you archive show up here."});
}

TEST_F(HomeListContentTest, FavouritesWithNoneFavouriteSaysNothingMatches)
{
    // Index 1 is A1, the only favourite. Unlike threadsLoading, loadingMore does not hold back the
    // empty state: its row comes first and the message follows.
    threads[1].isFavorite = false;
    loadingMore = true;
    EXPECT_EQ(describe(home_list::rows(sources(), {"", true})),
              (QStringList{"loading", "empty:Nothing matches your search."}));
}

} // namespace
} // namespace keldra
