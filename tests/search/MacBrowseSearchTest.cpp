/*
 * Runs the local search over hand-made browse items and pins what a query, a scope and refinements
 * let through, and in which order. Small cases compare the found ids with literal lists. The
 * larger ones compare two routes to one answer: a loaded catalogue, with its ready list order and
 * search index, against plain sorting or a plain look into each item's haystack. The list order
 * and the index's results are positions in the item vector, so both are built only once the items
 * are final. Groups, recents and counts are checked in the same way from small lists.
 */
#include "search/MacBrowse.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// Every call gets this fixed instant as its "now", so ages and recency windows come out the same
// whenever the tests run.
const Timestamp searchNow{std::chrono::seconds(1'750'000'000)};

// Leaves the summary and the extra search text empty, so that a word can match only through what
// the test put in the title. Items made without a date share searchNow and therefore tie on it.
MacBrowseItem browseItem(MacSearchResult::Kind kind, const QString& id, const QString& title, Timestamp date = searchNow)
{
    return MacBrowseItem(kind, id, title, QString(), QString(), date);
}

// Keeps the order of the items, so comparing the result checks order as well as content. Each id
// comes out with the number of its kind in front: a thread made with "a" reads "0:a", a memory
// "1:", a chat "2:" and a document "4:".
QStringList ids(const std::vector<MacBrowseItem>& items)
{
    QStringList result;
    for (const MacBrowseItem& entry : items)
        result.append(entry.id());
    return result;
}

TEST(MacBrowseSearch, EveryWordMustOccurAnywhereInTheHaystack)
{
    const std::vector<MacBrowseItem> items{
        browseItem(MacSearchResult::Kind::thread, QStringLiteral("a"), QStringLiteral("Q3 budget review"), searchNow - 1h),
        browseItem(MacSearchResult::Kind::thread, QStringLiteral("b"), QStringLiteral("Budgetary q3x"), searchNow - 2h),
        browseItem(MacSearchResult::Kind::thread, QStringLiteral("c"), QStringLiteral("Budget alone"), searchNow - 3h),
    };
    // Leading, trailing and mixed blanks leave two words, "budget" and "q3". "Budgetary q3x" holds
    // both inside longer words and in the other order, so it counts; "Budget alone" lacks "q3".
    // Item a is an hour newer than b and comes first.
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::all, QStringLiteral("  Budget \t q3 "),
                                     MacSearchFilters::none(), searchNow)),
              (QStringList{QStringLiteral("0:a"), QStringLiteral("0:b")}));
    // The no-break space, the em space and the ideographic space part words too. If only ASCII
    // blanks did, the query would be one long word that no title holds.
    for (const QString& between : {QStringLiteral("\u00A0"), QStringLiteral("\u2003"), QStringLiteral("\u3000")}) {
        EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::all, QStringLiteral("Budget") + between + QStringLiteral("q3"),
                                         MacSearchFilters::none(), searchNow)),
                  (QStringList{QStringLiteral("0:a"), QStringLiteral("0:b")}))
            << "words parted by U+" << QString::number(between[0].unicode(), 16).toStdString();
    }
    // A word may match in the middle of another: "get" is the end of "budget" in two titles and
    // sits inside "Budgetary" in the third.
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::all, QStringLiteral("get"), MacSearchFilters::none(), searchNow))
                  .size(),
              3);
    // The empty query would let every item through, so it is the scope alone that keeps these out:
    // local items never stand in for e-mails.
    EXPECT_TRUE(mac_browse::search(items, MacSearchScope::emails, QString(), MacSearchFilters::none(), searchNow).empty());
}

TEST(MacBrowseSearch, MarkedItemsFollowOnlyWhenAQueryIsTyped)
{
    // The mark is the draft state. This document has the newest date, so that only the mark can
    // push it behind the one that is a year older.
    MacBrowseItem sent = browseItem(MacSearchResult::Kind::document, QStringLiteral("sent"), QStringLiteral("Plan"), searchNow);
    sent.draftState = QStringLiteral("sent");
    const MacBrowseItem old =
        browseItem(MacSearchResult::Kind::document, QStringLiteral("old"), QStringLiteral("Plan"), searchNow - 24h * 365);
    const MacBrowseItem memory = browseItem(MacSearchResult::Kind::memory, QStringLiteral("m"), QStringLiteral("Plan"), searchNow);
    const std::vector<MacBrowseItem> items{sent, old, memory};
    // With a typed query the marked document goes last, although by date it would come before
    // "old".
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::all, QStringLiteral("plan"), MacSearchFilters::none(), searchNow)),
              (QStringList{QStringLiteral("1:m"), QStringLiteral("4:old"), QStringLiteral("4:sent")}));
    // Blanks alone hold no word and count as no query, so plain date order returns and "sent" is
    // back ahead of "old". The memory shares the date of "sent" and precedes it in both lists.
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::all, QStringLiteral("  "), MacSearchFilters::none(), searchNow)),
              (QStringList{QStringLiteral("1:m"), QStringLiteral("4:sent"), QStringLiteral("4:old")}));
}

// A loaded catalogue carries its list order, so a keystroke sorts nothing: what it finds, and in
// which order, must be what sorting the matches finds, ties, marks and repeated ids included.
TEST(MacBrowseSearch, TheCataloguesListOrderFindsWhatSortingFinds)
{
    MacBrowseCatalog catalog;
    // The remainders make kinds, titles, dates and marks overlap in many combinations. With four
    // dates for forty items, ten items share each date, so much of the order is decided by what
    // breaks ties.
    for (int i = 0; i < 40; ++i) {
        const auto kind = i % 3 == 0 ? MacSearchResult::Kind::document : i % 3 == 1 ? MacSearchResult::Kind::thread : MacSearchResult::Kind::memory;
        MacBrowseItem item = browseItem(kind, QStringLiteral("id%1").arg(i % 17), QStringLiteral("Plan %1").arg(i % 5),
                                        searchNow - std::chrono::hours(i % 4));
        if (i % 7 == 0)
            item.draftState = QStringLiteral("archived");
        catalog.items.push_back(item);
    }
    // The order refers to items by position, so it is worked out after the last item has been
    // added.
    catalog.listOrder = mac_browse::listOrder(catalog.items);
    // The queries cover the cases that take different ways: no words, one word in every title, two
    // words that only the "Plan 3" titles hold, and a word found nowhere.
    for (const QString& query : {QString(), QStringLiteral("plan"), QStringLiteral("plan 3"), QStringLiteral("nothing")}) {
        for (const MacSearchScope scope : {MacSearchScope::all, MacSearchScope::documents, MacSearchScope::threads}) {
            const auto ordered = mac_browse::matching(catalog, scope, query, MacSearchFilters::none(), searchNow);
            const auto sorted = mac_browse::matching(catalog.items, scope, query, MacSearchFilters::none(), searchNow);
            // The matches are pointers to items, so equality means the very same objects in the
            // same sequence, which is stricter than equal ids. It works because both calls look at
            // the one vector in the catalogue.
            EXPECT_EQ(ordered, sorted) << query.toStdString();
        }
    }
    EXPECT_EQ(ids(mac_browse::recents(catalog, searchNow)), ids(mac_browse::recents(catalog.items, searchNow)));
    // Now the order has 40 entries for 39 items. Following it would reach past the end of the
    // vector, so the search has to notice the mismatch and still return all 39.
    catalog.items.pop_back();
    EXPECT_EQ(mac_browse::matching(catalog, MacSearchScope::all, QString(), MacSearchFilters::none(), searchNow).size(),
              catalog.items.size())
        << "an order that no longer fits the items is not used";
}

// The list order is worked out apart from sorting the items: it must be precedes() order, equal
// items in their given order, for dates on either side of 1970 and far apart (every byte of the
// date counts), ties among ids alike in their first eight characters, and repeated ids.
TEST(MacBrowseSearch, TheListOrderIsThatOfSortingTheItems)
{
    // Timestamps count microseconds, so the neighbours one microsecond apart differ only at the
    // finest step. Of the three hexadecimal values, the second differs from the first in the
    // lowest byte alone and the third in the highest alone; an order that skipped either byte
    // would get them wrong. The dates before the epoch are negative counts, which must sort below
    // the positive ones.
    const Timestamp dates[] = {
        searchNow,
        searchNow + 1us,
        searchNow - 1us,
        Timestamp{},
        Timestamp{} - 1us,
        Timestamp{} - std::chrono::hours(24 * 365 * 300),
        searchNow + std::chrono::hours(24 * 365 * 5000),
        Timestamp{std::chrono::microseconds(0x0102030405060708)},
        Timestamp{std::chrono::microseconds(0x0102030405060709)},
        Timestamp{std::chrono::microseconds(0x0f02030405060708)},
    };
    // Four of these share "asset-00", so a comparison of the beginnings cannot settle them.
    // "asset-0001" is also the whole beginning of two others, which tests ids that end early.
    const QString idsAlike[] = {QStringLiteral("asset-0001-b"), QStringLiteral("asset-0001-a"),
                                QStringLiteral("asset-0001"), QStringLiteral("asset-0002"), QStringLiteral("b")};
    std::vector<MacBrowseItem> items;
    // Kind, id and date together repeat every 20 items: items 0, 20, 40 and so on up to 100 agree
    // in all three and differ only in title. Every combination thus occurs six times, which gives
    // the rule for equal items something to act on.
    for (int i = 0; i < 120; ++i) {
        const auto kind = i % 4 == 0 ? MacSearchResult::Kind::document : i % 4 == 1 ? MacSearchResult::Kind::thread : MacSearchResult::Kind::task;
        items.push_back(browseItem(kind, idsAlike[(i * 7) % 5], QStringLiteral("Item %1").arg(i), dates[(i * 3) % 10]));
    }
    // The reference sorts positions instead of items: expected[0] is the position of the item that
    // comes first. That is the form listOrder() returns, so the two can be compared directly.
    std::vector<std::uint32_t> expected(items.size());
    for (std::uint32_t at = 0; at < expected.size(); ++at)
        expected[at] = at;
    // The sort has to be stable. With std::sort, items that precedes() holds equal could land in
    // any order, and the comparison would no longer check that they keep their given one.
    std::stable_sort(expected.begin(), expected.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return mac_browse::precedes(items[a], items[b]); });
    EXPECT_EQ(mac_browse::listOrder(items), expected);
    // The smallest inputs: no items give an empty order, and a single item gives just position 0.
    EXPECT_TRUE(mac_browse::listOrder({}).empty());
    EXPECT_EQ(mac_browse::listOrder({items.front()}), std::vector<std::uint32_t>{0});
}

// A loaded catalogue looks for the words in its search index, lower-cased UTF-8 text of all the
// items end to end: it must find exactly the items whose own haystack holds every word.
TEST(MacBrowseSearch, TheSearchIndexFindsWhatTheHaystacksHold)
{
    // Every item gets the summary "Notes", so the query "plan notes" finds its second word outside
    // the title and shows that words may come from different fields.
    const auto item = [](MacSearchResult::Kind kind, const char* id, const QString& title, const QString& searchText) {
        return MacBrowseItem(kind, QString::fromLatin1(id), title, QStringLiteral("Notes"), searchText, searchNow);
    };
    std::vector<MacBrowseItem> items{
        item(MacSearchResult::Kind::thread, "umlaut", QStringLiteral("ÄRGER im Büro"), QString()),
        item(MacSearchResult::Kind::memory, "ascii", QStringLiteral("STRASSE Plan"), QStringLiteral("xa")),
        // Its text follows "xa" in the index: "ab" runs across the two and must not be found.
        item(MacSearchResult::Kind::thread, "next", QStringLiteral("by the way"), QStringLiteral("plan")),
        item(MacSearchResult::Kind::chat, "emoji", QStringLiteral("Plan 🙂"), QString()),
        item(MacSearchResult::Kind::document, "sent", QStringLiteral("Plan ärger"), QString()),
        item(MacSearchResult::Kind::document, "unknown", QStringLiteral("Plan"), QString()),
        item(MacSearchResult::Kind::task, "arrow", QStringLiteral("Grün → Plan"), QStringLiteral("Straße")),
        // Long enough to be lowered eight characters at a time before its first character outside ASCII.
        item(MacSearchResult::Kind::memory, "long", QStringLiteral("QUARTERLY PLANNING ÜBER ALLES"),
             QStringLiteral("ZZ@[`{AZaz")),
        // Ids alike in their first eight characters, in the reverse of their order.
        item(MacSearchResult::Kind::thread, "plans-of-b", QStringLiteral("Plan"), QString()),
        item(MacSearchResult::Kind::thread, "plans-of-a", QStringLiteral("Plan"), QString()),
    };
    // Items 4 and 5 are the two documents in the list above, addressed by position; an item
    // inserted before them would shift these lines onto the wrong ones. Both titles hold "Plan",
    // so the second can be missing from the results only because of its type.
    items[4].documentType = QStringLiteral("Memo");
    items[4].draftState = QStringLiteral("sent");
    items[5].documentType = QStringLiteral("spreadsheet");
    // The order and the index are built after the types and the mark are set, from the same items
    // in the same order as the copy in the catalogue, so a position means the same item in all of
    // them.
    MacBrowseCatalog catalog{items, {}, mac_browse::listOrder(items), MacBrowseSearchIndex(items)};
    // This is the first half of the UTF-16 pair that makes up the smiling face. A QString haystack
    // contains it as a code unit, but on its own it has no valid UTF-8 form, so an index kept in
    // UTF-8 cannot simply convert the word and look for it.
    const QString loneSurrogate(QChar(0xD83D));
    // "strasse" and "straße" stay different words, since lower-casing does not turn one into the
    // other. In "straße n plan" the single letter is found inside "grün".
    for (const QString& query : {QStringLiteral("ärger"), QStringLiteral("BÜRO"), QStringLiteral("strasse plan"),
                                 QStringLiteral("ab"), QStringLiteral("xa"), QStringLiteral("plan notes"),
                                 QStringLiteral("🙂"), loneSurrogate, QStringLiteral("plan"),
                                 QStringLiteral("GRÜN →"), QStringLiteral("straße n plan"),
                                 QStringLiteral("quarterly planning über"), QStringLiteral("zz@[`{azaz")}) {
        for (const MacSearchScope scope : {MacSearchScope::all, MacSearchScope::threads, MacSearchScope::documents}) {
            QStringList expected;
            for (const MacBrowseItem* found : mac_browse::matching(catalog, scope, query, MacSearchFilters::none(), searchNow))
                expected.append(found->id());
            QStringList held;
            // Splitting at the plain space is enough here, because these queries hold only single
            // spaces between words.
            const QStringList words = query.toLower().split(QLatin1Char(' '));
            for (const MacBrowseItem& entry : items) {
                // The reference answer asks each haystack directly, without list order or index,
                // and then applies the two other conditions of the search: a known type, and the
                // kind of the scope if it has one.
                const bool holds = std::all_of(words.begin(), words.end(),
                                               [&](const QString& word) { return entry.haystack().contains(word); });
                const std::optional<MacSearchResult::Kind> kind = mac_search_scope::resultKind(scope);
                if (holds && entry.hasKnownType() && (!kind || *kind == entry.kind()))
                    held.append(entry.id());
            }
            // The reference collects ids in the order of the items, not in list order, so both
            // sides are sorted to compare only which items were found.
            std::sort(held.begin(), held.end());
            QStringList sortedExpected = expected;
            std::sort(sortedExpected.begin(), sortedExpected.end());
            EXPECT_EQ(sortedExpected, held) << query.toStdString();
            // The order is checked here, on the unsorted result, against the search over the plain
            // items, marks and ties included.
            EXPECT_EQ(expected, ids(mac_browse::search(items, scope, query, MacSearchFilters::none(), searchNow)))
                << query.toStdString();
        }
    }
}

// The index lowers ASCII a group of characters at a time: every character, at every place in a
// group, and a group cut short by another character, must come out as the haystack has it.
TEST(MacBrowseSearch, TheSearchIndexLowersEveryCharacterAsTheHaystackDoes)
{
    // Takes in the 95 printable ASCII characters, thus also those right beside the letters, such
    // as "@", "[", "`" and "{", which a careless change of case would alter.
    QString ascii;
    for (char16_t c = 0x20; c < 0x7f; ++c)
        ascii += QChar(c);
    std::vector<MacBrowseItem> items;
    for (int shift = 0; shift < 4; ++shift) {
        // The leading digit keeps the four texts apart, and the Qs after it move the alphabet on
        // by one place each time: it starts at offset 1, 2, 3 or 4 of the title. Each character
        // thereby lands on several places within a group.
        const QString title = QString::number(shift) + QString(shift, QLatin1Char('Q')) + ascii;
        // The é cuts the runs short: three ASCII characters stand before it in the summary and
        // seven after it.
        items.emplace_back(MacSearchResult::Kind::thread, QString::number(shift), title, QStringLiteral("ABC\u00e9DEFGHIJ"),
                           QStringLiteral("XYZ@[`{ \u00e9 AZaz"), searchNow);
    }
    const MacBrowseSearchIndex index(items);
    for (std::uint32_t at = 0; at < items.size(); ++at) {
        // The whole haystack is passed as one word, blanks included. A single character lowered
        // differently would make the find come back empty, and a match across two items would add
        // a second position. Without a kind, none is left out.
        const std::vector<std::uint32_t> found = index.find({items[at].haystack()}, std::nullopt);
        EXPECT_EQ(found, std::vector<std::uint32_t>{at}) << items[at].haystack().toStdString();
    }
}

TEST(MacBrowseSearch, RefinementsApplyOnlyWhereTheScopeOffersThem)
{
    MacBrowseItem chat = browseItem(MacSearchResult::Kind::chat, QStringLiteral("c1"), QStringLiteral("c"));
    // The two workspace ids differ only in case, and the chat search below must find just the
    // first: workspace ids are compared exactly.
    chat.workspaceId = QStringLiteral("w1");
    MacBrowseItem otherChat = browseItem(MacSearchResult::Kind::chat, QStringLiteral("c2"), QStringLiteral("c"));
    otherChat.workspaceId = QStringLiteral("W1");
    // This memory is exactly seven days old and the next is one second older, one on each side of
    // the edge of the week.
    MacBrowseItem memory = browseItem(MacSearchResult::Kind::memory, QStringLiteral("m1"), QStringLiteral("m"), searchNow - 24h * 7);
    memory.workspaceId = QStringLiteral("w2");
    const MacBrowseItem oldMemory =
        browseItem(MacSearchResult::Kind::memory, QStringLiteral("m2"), QStringLiteral("m"), searchNow - 24h * 7 - 1s);
    MacBrowseItem notebook = browseItem(MacSearchResult::Kind::document, QStringLiteral("n"), QStringLiteral("n"));
    notebook.documentType = QStringLiteral("notebook");
    MacBrowseItem memo = browseItem(MacSearchResult::Kind::document, QStringLiteral("d"), QStringLiteral("d"));
    memo.documentType = QStringLiteral("Memo");
    const std::vector<MacBrowseItem> items{chat, otherChat, memory, oldMemory, notebook, memo};

    MacSearchFilters filters;
    // The memories scope offers neither a workspace nor a favourites refinement, so both are
    // ignored there: m1 belongs to another workspace, m2 to none, and both are found.
    filters.workspaceId = QStringLiteral("w1");
    filters.favoritesOnly = true;
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::memories, QString(), filters, searchNow)),
              (QStringList{QStringLiteral("1:m1"), QStringLiteral("1:m2")}));
    // Cleared so that the workspace alone decides among the chats.
    filters.favoritesOnly = false;
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::chats, QString(), filters, searchNow)),
              (QStringList{QStringLiteral("2:c1")}));
    // The workspace stays set and is still ignored for memories; only the recency counts. The
    // limit is inclusive, so the memory of exactly seven days remains and the one a second older
    // drops out.
    filters.recency = MacRecencyWindow::week;
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::memories, QString(), filters, searchNow)),
              (QStringList{QStringLiteral("1:m1")}));
    filters = MacSearchFilters::none();
    // Unlike workspace ids, document types match whatever their case: "MEMO" finds the document
    // typed "Memo".
    filters.documentType = QStringLiteral("MEMO");
    EXPECT_EQ(ids(mac_browse::search(items, MacSearchScope::documents, QString(), filters, searchNow)),
              (QStringList{QStringLiteral("4:d")}));
    // A notebook does not show up even with no query and no refinement, so its type is what keeps
    // it out.
    EXPECT_FALSE(ids(mac_browse::search(items, MacSearchScope::all, QString(), MacSearchFilters::none(), searchNow))
                     .contains(QStringLiteral("4:n")));
}

TEST(MacBrowseSearch, GroupsAppendServerExtrasUpToFive)
{
    std::vector<MacBrowseItem> items;
    for (int i = 0; i < 3; ++i)
        items.push_back(browseItem(MacSearchResult::Kind::memory, QStringLiteral("m%1").arg(i), QStringLiteral("plan"), searchNow - 1h * i));
    items.push_back(browseItem(MacSearchResult::Kind::thread, QStringLiteral("t"), QStringLiteral("plan")));
    // The first entry repeats an id that the local search already found. The others have titles
    // without "plan", which shows that server results are taken without matching them against the
    // query again.
    const std::vector<MacBrowseItem> server{
        browseItem(MacSearchResult::Kind::memory, QStringLiteral("m0"), QStringLiteral("other")),
        browseItem(MacSearchResult::Kind::memory, QStringLiteral("B"), QStringLiteral("unrelated")),
        browseItem(MacSearchResult::Kind::memory, QStringLiteral("C"), QStringLiteral("unrelated")),
        browseItem(MacSearchResult::Kind::memory, QStringLiteral("D"), QStringLiteral("unrelated")),
    };
    const std::vector<mac_browse::Group> groups = mac_browse::groups(items, QStringLiteral("plan"), server, {}, searchNow);
    // Only kinds with something to show form a group. The assertion also guards the indexing
    // below.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].kind, MacSearchResult::Kind::thread);
    // The three local matches come first, newest first. The repeated m0 is not added again, B and
    // C fill the places up to five, and D finds none left.
    EXPECT_EQ(ids(groups[1].items), (QStringList{QStringLiteral("1:m0"), QStringLiteral("1:m1"), QStringLiteral("1:m2"),
                                                 QStringLiteral("1:B"), QStringLiteral("1:C")}));
}

TEST(MacBrowseSearch, RecentsKeepTheNewestOfEveryKind)
{
    std::vector<MacBrowseItem> items;
    for (int i = 0; i < 10; ++i)
        items.push_back(browseItem(MacSearchResult::Kind::thread, QStringLiteral("t%1").arg(i), QStringLiteral("t"), searchNow - 1h * i));
    items.push_back(browseItem(MacSearchResult::Kind::memory, QStringLiteral("m"), QStringLiteral("m"), searchNow - 24h * 30));
    // Seven of the ten threads appear, followed by the memory. By date alone the memory, a month
    // old, would come after all ten threads; it still gets a place, and t7 to t9 give way.
    EXPECT_EQ(ids(mac_browse::recents(items, searchNow)),
              (QStringList{QStringLiteral("0:t0"), QStringLiteral("0:t1"), QStringLiteral("0:t2"), QStringLiteral("0:t3"),
                           QStringLiteral("0:t4"), QStringLiteral("0:t5"), QStringLiteral("0:t6"), QStringLiteral("1:m")}));
}

TEST(MacBrowseSearch, CountsOrderByCountThenId)
{
    std::vector<MacBrowseItem> items;
    const auto add = [&](const char* workspace, int count) {
        for (int i = 0; i < count; ++i) {
            MacBrowseItem chat = browseItem(MacSearchResult::Kind::chat, QStringLiteral("%1-%2").arg(workspace).arg(i), QString());
            chat.workspaceId = QString::fromLatin1(workspace);
            chat.documentType = QStringLiteral("memo");
            items.push_back(chat);
        }
    };
    // w2 goes in before w1 with the same count, and the largest comes last, so neither the order
    // by count nor the tie by id can come out right just from the order of insertion.
    add("w2", 3);
    add("w1", 3);
    add("w3", 5);
    const std::vector<std::pair<QString, int>> expected{
        {QStringLiteral("w3"), 5}, {QStringLiteral("w1"), 3}, {QStringLiteral("w2"), 3}};
    EXPECT_EQ(mac_browse::workspaceCounts(items, MacSearchResult::Kind::chat), expected);
    // All these items are chats, so counting memories yields no entry at all, not entries of zero.
    EXPECT_TRUE(mac_browse::workspaceCounts(items, MacSearchResult::Kind::memory).empty());
    MacBrowseItem memo = browseItem(MacSearchResult::Kind::document, QStringLiteral("d1"), QString());
    memo.documentType = QStringLiteral("Memo");
    MacBrowseItem notebook = browseItem(MacSearchResult::Kind::document, QStringLiteral("d2"), QString());
    notebook.documentType = QStringLiteral("notebook");
    items = {memo, notebook};
    // The type is counted under its lower-case form, "Memo" as "memo", and the notebook is not
    // counted.
    EXPECT_EQ(mac_browse::documentTypeCounts(items), (std::vector<std::pair<QString, int>>{{QStringLiteral("memo"), 1}}));
}

// The index lowers a text's ASCII eight characters at a time and its last few as its last eight:
// every length of title and summary, with and without a character outside ASCII at the end or in
// the middle, must be found as its haystack holds it.
TEST(MacBrowseSearch, TheSearchIndexHoldsTextsOfEveryLength)
{
    // Alternating case makes a letter left unlowered show at any place. The text has 44
    // characters, enough for the longest title of 40.
    const QString letters = QStringLiteral("AbCdEfGhIjKlMnOpQrStUvWxYz0123456789ABCDEFGH");
    std::vector<MacBrowseItem> items;
    QStringList queries;
    for (int length = 0; length <= 40; ++length) {
        QString title = letters.left(length);
        // Some lengths get a character outside ASCII at the end, some in the middle, and length 18
        // gets both: 18 % 5 is 3 and 18 % 7 is 4.
        if (length % 5 == 3)
            title += QStringLiteral("É");
        if (length % 7 == 4 && length > 2)
            title[length / 2] = QChar(u'ü');
        // The summary varies in start and length separately from the title, from empty up to 22
        // characters. Length 10, for example, takes one character from offset 1, giving "B".
        const QString summary = letters.mid(length % 9, (length * 7) % 23).toUpper();
        items.emplace_back(MacSearchResult::Kind::thread, QStringLiteral("t%1").arg(length), title, summary, summary, searchNow);
        // The end of a title, up to nine characters, reaches one past a group of eight, so a fault
        // where the last characters are handled shows up. The second query joins the end of the
        // summary with the start of the title.
        queries.append(title.right(std::min<qsizetype>(title.size(), 9)));
        queries.append(summary.right(std::min<qsizetype>(summary.size(), 5)) + QLatin1Char(' ') + title.left(3));
    }
    MacBrowseCatalog catalog{items, {}, mac_browse::listOrder(items), MacBrowseSearchIndex(items)};
    for (const QString& query : queries) {
        // Length 0 yields only blank queries, which hold no word to look up in the index.
        if (query.trimmed().isEmpty())
            continue;
        QStringList found;
        for (const MacBrowseItem* entry :
             mac_browse::matching(catalog, MacSearchScope::all, query, MacSearchFilters::none(), searchNow))
            found.append(entry->id());
        QStringList held;
        // An empty summary, as for length 23, leaves a blank at the front of its query; the empty
        // part it would give is skipped.
        const QStringList words = query.toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (const MacBrowseItem& entry : items) {
            if (std::all_of(words.begin(), words.end(), [&](const QString& word) { return entry.haystack().contains(word); }))
                held.append(entry.id());
        }
        // One list is in list order and the other in item order; only the set of items found
        // matters here.
        std::sort(found.begin(), found.end());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(found, held) << query.toStdString();
    }
}

} // namespace
} // namespace keldra
