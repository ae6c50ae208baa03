#pragma once

#include "api/models/EmailSearchItem.h"
#include "search/MacBrowseItem.h"
#include "search/MacSearchScope.h"

#include <QString>

#include <optional>
#include <variant>
#include <vector>

class QLocale;
class QTimeZone;

namespace keldra {

// A command the search list offers; only askKeldra carries a value.
struct MacSearchAction {
    enum class Kind {
        askKeldra,
        newChat,
        seeAllEmails,
        showMoreEmails,
        tryAgainMoreEmails,
        reconnectGmail,
        connectGmail,
        tryAgainEmails,
        searchGmailInstead,
        tryMeaningSearch,
    };

    Kind kind = Kind::newChat;
    QString query;

    static MacSearchAction askKeldra(QString query) { return {Kind::askKeldra, std::move(query)}; }
    static MacSearchAction of(Kind kind) { return {kind, QString()}; }
    QString title() const;
    QString icon() const;
    bool operator==(const MacSearchAction& other) const
    {
        return kind == other.kind && (kind != Kind::askKeldra || query == other.query);
    }
};

// An empty state (a card) or a one-line notice among results.
struct MacSearchInfo {
    QString key;
    QString icon;
    QString title;
    std::optional<QString> detail;
    bool isNotice = false;

    bool operator==(const MacSearchInfo&) const = default;
};

struct MacSearchEmailRow {
    EmailSearchItem email;
    bool showAccount = false;

    bool operator==(const MacSearchEmailRow&) const = default;
};

struct MacSearchLoadingRow {
    QString text;

    bool operator==(const MacSearchLoadingRow&) const = default;
};

// One row of the search list.
struct MacSearchRow {
    std::variant<MacBrowseItem, MacSearchEmailRow, MacSearchAction, MacSearchInfo, MacSearchLoadingRow> value;

    // Stable across refreshes, so selection and scrolling hold: "4:<id>", "email:<account>:<message>",
    // "action:<title>:<icon>", "info:<key>", "loading:<text>".
    QString id() const;
    // Items, emails and actions; info and loading rows are never selected.
    bool isSelectable() const;
    bool operator==(const MacSearchRow&) const = default;
};

struct MacSearchSection {
    QString id;
    std::optional<QString> title;
    std::optional<QString> icon;
    std::optional<QString> detail;
    std::vector<MacSearchRow> rows;

    bool operator==(const MacSearchSection&) const = default;
};

// What the model reports to its analytics sink.
struct MacSearchEvent {
    enum class Kind { scopeSelected, resultOpened, documentTypeSelected };

    Kind kind = Kind::scopeSelected;
    MacSearchScope scope = MacSearchScope::all;
    // resultOpened: the item kind's event name, or "email".
    QString resultKind;
    // resultOpened of an email: "automatic" or "chosen"; documentTypeSelected: the new type.
    std::optional<QString> value;

    bool operator==(const MacSearchEvent&) const = default;
};

namespace mac_search_section {

// "group:<raw kind>" with the kind's title and icon and one item row per item.
MacSearchSection group(MacSearchResult::Kind kind, const std::vector<MacBrowseItem>& items);
// A row's fixed height by its kind, in points.
int rowHeight(const MacSearchRow& row);
// The height the list needs for the sections, in points.
int estimatedHeight(const std::vector<MacSearchSection>& sections);
// "now", "5m", "3h", "2d", then "Mar 5" (with the year when it is not the current one); empty for
// no date or one more than a minute ahead.
QString relativeTimeText(Timestamp date, Timestamp now, const QLocale& locale, const QTimeZone& zone);

} // namespace mac_search_section

} // namespace keldra
