/*
 * Checks the value types behind the search list: the ids and equality of rows, the estimated
 * height of a list of sections, and the short text for an item's age. The tests build sections and
 * rows by hand and call the free functions directly, without a model or a view. A fixed present,
 * locale and time zone keep the expected dates the same on any machine.
 */
#include "search/MacSearchSection.h"

#include <QLocale>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using namespace std::chrono_literals;

// This is 15 June 2025, 15:06:40 UTC, from which the dates expected below are counted back.
const Timestamp sectionNow{std::chrono::seconds(1'750'000'000)};

TEST(MacSearchSection, RowIdsAndActionEquality)
{
    const MacSearchRow first{MacSearchAction::askKeldra(QStringLiteral("invoice"))};
    const MacSearchRow second{MacSearchAction::askKeldra(QStringLiteral("budget"))};
    // Equality takes in the query the action carries, but the id is made of title and symbol
    // alone. Two rows with one id may therefore still differ in content.
    EXPECT_NE(first, second);
    EXPECT_EQ(first.id(), second.id());
    EXPECT_EQ(first.id(), QStringLiteral("action:Ask Keldra to look:sparkles"));
    EXPECT_EQ(MacSearchRow{MacSearchAction::of(MacSearchAction::Kind::seeAllEmails)}.id(),
              QStringLiteral("action:See all:arrow.right.circle"));
    EXPECT_EQ((MacSearchRow{MacSearchLoadingRow{QStringLiteral("Loading more…")}}.id()),
              QStringLiteral("loading:Loading more…"));
    // An item's id is its kind's number, a colon and its own id, so equal ids of different kinds
    // stay apart.
    EXPECT_EQ((MacSearchRow{MacBrowseItem(MacSearchResult::Kind::task, QStringLiteral("k"), {}, {}, {}, sectionNow)}.id()),
              QStringLiteral("3:k"));
    EXPECT_FALSE((MacSearchRow{MacSearchInfo{QStringLiteral("x"), {}, {}, {}, true}}.isSelectable()));
}

TEST(MacSearchSection, EstimatedHeightCountsHeadersAndRowKinds)
{
    EXPECT_EQ(mac_search_section::estimatedHeight({}), 0);
    const MacSearchSection command{QStringLiteral("command"), std::nullopt, std::nullopt, std::nullopt,
                                   {{MacSearchAction::of(MacSearchAction::Kind::newChat)}}};
    // The command section has no title, so its 54 include no header.
    EXPECT_EQ(mac_search_section::estimatedHeight({command}), 54);
    MacSearchSection group = mac_search_section::group(
        MacSearchResult::Kind::document, {MacBrowseItem(MacSearchResult::Kind::document, QStringLiteral("d"), {}, {}, {}, sectionNow)});
    // The helper derives both id and title from the kind; documents are number 4.
    EXPECT_EQ(group.id, QStringLiteral("group:4"));
    EXPECT_EQ(group.title, QStringLiteral("Work"));
    group.rows.push_back({MacSearchInfo{QStringLiteral("n"), {}, {}, {}, true}});
    group.rows.push_back({MacSearchInfo{QStringLiteral("c"), {}, {}, {}, false}});
    // The terms follow the list downward: the command section, then the group's header, its item
    // and the two info rows, which differ in height by their last flag. The total is 254.
    EXPECT_EQ(mac_search_section::estimatedHeight({command, group}), 54 + 30 + 48 + 30 + 92);
}

TEST(MacSearchSection, RelativeTimeText)
{
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QTimeZone utc = QTimeZone::utc();
    // Ages round down: 59 min 59 s is "59m" and 47 h is "1d". A negative age lies in the future,
    // where 30 s still reads "now" but 61 s gives no text. At seven days the text becomes a date,
    // and 400 days back falls in another year, so the year is added.
    const std::vector<std::pair<std::chrono::seconds, QString>> cases{
        {-30s, QStringLiteral("now")},
        {-61s, QString()},
        {59s, QStringLiteral("now")},
        {59min + 59s, QStringLiteral("59m")},
        {1h, QStringLiteral("1h")},
        {47h, QStringLiteral("1d")},
        {24h * 7, QStringLiteral("Jun 8")},
        {24h * 400, QStringLiteral("May 11, 2024")},
    };
    for (const auto& [age, text] : cases)
        EXPECT_EQ(mac_search_section::relativeTimeText(sectionNow - age, sectionNow, locale, utc), text) << age.count();
    // A default timestamp counts as no time and gives an empty text, not a date.
    EXPECT_EQ(mac_search_section::relativeTimeText(Timestamp{}, sectionNow, locale, utc), QString());
    // A month and day in the locale's own order and words.
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(mac_search_section::relativeTimeText(sectionNow - 24h * 7, sectionNow, german, utc), QStringLiteral("8. Juni"));
    EXPECT_EQ(mac_search_section::relativeTimeText(sectionNow - 24h * 400, sectionNow, german, utc),
              QStringLiteral("11. Mai 2024"));
}

} // namespace
} // namespace keldra
