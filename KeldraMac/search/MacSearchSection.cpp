/*
 * Builds the rows and sections of the search list and works out their identities, heights and time
 * labels. A row holds one of five types in a variant, and std::visit picks the answer for the type
 * it holds, so a new row type does not compile until id and rowHeight handle it. group turns items
 * of one kind into a titled section, and estimatedHeight adds up rowHeight over the finished
 * sections.
 */
#include "search/MacSearchSection.h"

#include "core/Overloaded.h"
#include "platform/DateFormatter.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <array>

namespace keldra {

namespace {

struct ActionText {
    const char* title;
    const char* icon;
};

const ActionText& actionText(MacSearchAction::Kind kind)
{
    // Indexed by the action kind's number, so the entries follow the order of
    // MacSearchAction::Kind. Title and icon also form the action row's id, so changing either
    // changes that identity.
    static const std::array<ActionText, 10> table{{
        {"Ask Keldra to look", "sparkles"},
        {"New chat", "square.and.pencil"},
        {"See all", "arrow.right.circle"},
        {"Show more", "ellipsis.circle"},
        {"Try again", "arrow.clockwise"},
        {"Reconnect Gmail", "link"},
        {"Connect Gmail", "link"},
        {"Try again", "arrow.clockwise"},
        {"Search Gmail instead", "magnifyingglass"},
        {"Try meaning search", "magnifyingglass"},
    }};
    return table[static_cast<size_t>(kind)];
}

} // namespace

QString MacSearchAction::title() const { return QString::fromUtf8(actionText(kind).title); }

QString MacSearchAction::icon() const { return QString::fromLatin1(actionText(kind).icon); }

QString MacSearchRow::id() const
{
    return std::visit(
        Overloaded{[](const MacBrowseItem& item) { return item.id(); },
                   [](const MacSearchEmailRow& row) {
                       // With the account in the id, equal message ids in two accounts still give
                       // two distinct rows.
                       return QStringLiteral("email:") + row.email.ref.accountId + QLatin1Char(':') +
                              row.email.ref.messageId;
                   },
                   [](const MacSearchAction& action) {
                       // The query is left out, so the askKeldra row keeps its id while the query
                       // changes, although operator== then sees a different action.
                       return QStringLiteral("action:") + action.title() + QLatin1Char(':') + action.icon();
                   },
                   [](const MacSearchInfo& info) { return QStringLiteral("info:") + info.key; },
                   [](const MacSearchLoadingRow& loading) { return QStringLiteral("loading:") + loading.text; }},
        value);
}

bool MacSearchRow::isSelectable() const
{
    // Names the types that are excluded, so a type added to the variant is selectable unless it is
    // listed here.
    return !std::holds_alternative<MacSearchInfo>(value) && !std::holds_alternative<MacSearchLoadingRow>(value);
}

namespace mac_search_section {

int rowHeight(const MacSearchRow& row)
{
    return std::visit(Overloaded{[](const MacBrowseItem&) { return 48; }, [](const MacSearchEmailRow&) { return 74; },
                                 [](const MacSearchAction&) { return 38; },
                                 [](const MacSearchInfo& info) { return info.isNotice ? 30 : 92; },
                                 [](const MacSearchLoadingRow&) { return 44; }},
                      row.value);
}

MacSearchSection group(MacSearchResult::Kind kind, const std::vector<MacBrowseItem>& items)
{
    static const std::array<std::pair<const char*, const char*>, 6> headers{{
        {"Threads", "book"},
        {"Memories", "timelapse"},
        {"Chats", "bubble.left"},
        {"Tasks", "checkmark.square"},
        {"Work", "doc.text"},
        {"People", "person.crop.circle"},
    }};
    // Kind document is number 4, which gives the id "group:4" and the title "Work". An empty item
    // list still gives a titled section, without rows.
    const auto& [title, icon] = headers[static_cast<size_t>(mac_search_kind::raw(kind))];
    MacSearchSection section{QStringLiteral("group:%1").arg(mac_search_kind::raw(kind)), QString::fromLatin1(title),
                             QString::fromLatin1(icon), std::nullopt, {}};
    for (const MacBrowseItem& item : items)
        section.rows.push_back({item});
    return section;
}

int estimatedHeight(const std::vector<MacSearchSection>& sections)
{
    if (sections.empty())
        return 0;
    // A titled section with two items and one email needs 16 + 30 + 2 * 48 + 74 = 216.
    int height = 16;
    for (const MacSearchSection& section : sections) {
        if (section.title)
            height += 30;
        for (const MacSearchRow& row : section.rows)
            height += rowHeight(row);
    }
    return height;
}

QString relativeTimeText(Timestamp date, Timestamp now, const QLocale& locale, const QTimeZone& zone)
{
    // Person rows carry the epoch's start as their "no date".
    if (date <= Timestamp{})
        return {};
    // The cast drops fractions toward zero, so a date 60.9 seconds ahead has age -60 and still
    // reads "now".
    const qint64 age = std::chrono::duration_cast<std::chrono::seconds>(now - date).count();
    if (age < -60)
        return {};
    if (age < 60)
        return QStringLiteral("now");
    // Each step divides whole numbers and so rounds down: 3599 seconds is "59m", 5400 is "1h",
    // 604799 is "6d". From 604800, seven days, the date itself is shown.
    if (age < 3600)
        return QStringLiteral("%1m").arg(age / 60);
    if (age < 86400)
        return QStringLiteral("%1h").arg(age / 3600);
    if (age < 604800)
        return QStringLiteral("%1d").arg(age / 86400);
    // The year is taken in the given zone, since one instant can fall in different years in two
    // zones. A date of December 28 seen on January 5 is eight days old and gets its year.
    const auto yearOf = [&](Timestamp instant) {
        return QDateTime::fromMSecsSinceEpoch(
                   std::chrono::duration_cast<std::chrono::milliseconds>(instant.time_since_epoch()).count(), zone)
            .date()
            .year();
    };
    // The locale's own order and words for a month and day ("Mar 5", "5. März"), with the year
    // when it is not this one.
    const bool sameYear = yearOf(date) == yearOf(now);
    return date_formatter::fromSkeleton(date, sameYear ? QStringLiteral("MMMd") : QStringLiteral("yMMMd"), zone, locale);
}

} // namespace mac_search_section

} // namespace keldra
