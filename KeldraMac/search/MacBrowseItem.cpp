/*
 * Gives an item its identity and derives from its fields the words a row shows, the text a search
 * reads and the tab that opening it leads to. A search index takes the haystack, the known type
 * and the presence of a status label when the item is added, so later changes to the fields do not
 * reach it.
 */
#include "search/MacBrowseItem.h"

#include "api/models/AssetKindDefinition.h"
#include "core/TextBlock.h"
#include "search/MacBrowse.h"

#include <algorithm>

namespace keldra {

MacBrowseItem::MacBrowseItem(MacSearchResult::Kind kind, QString itemId, QString title, QString subtitle, QString searchText,
                             Timestamp date)
    : MacBrowseItem(Identity{kind, identityPrefix(kind) + itemId}, std::move(title), std::move(subtitle),
                    std::move(searchText), date)
{
}

// The id must already begin with its kind's prefix: the tail drops that many characters without
// looking at them, so "3:abc" under a kind of raw number 3 leaves "abc". itemId_ is made from
// kind_ and id_, which therefore have to stay declared before it.
MacBrowseItem::MacBrowseItem(Identity identity, QString title, QString subtitle, QString searchText, Timestamp date)
    : title(std::move(title)),
      subtitle(std::move(subtitle)),
      searchText(std::move(searchText)),
      date(date),
      kind_(identity.kind),
      id_(std::move(identity.id)),
      itemId_(TextBlock::tail(id_, identityPrefix(kind_).size()))
{
}

QLatin1String MacBrowseItem::identityPrefix(MacSearchResult::Kind kind)
{
    // The raw numbers are single digits.
    static constexpr char prefixes[][3] = {"0:", "1:", "2:", "3:", "4:", "5:"};
    // The length is given because each entry also holds a closing zero. A kind numbered past 5
    // would read outside the table.
    return QLatin1String(prefixes[mac_search_kind::raw(kind)], 2);
}

QString MacBrowseItem::haystack() const
{
    return (title + QLatin1Char(' ') + subtitle + QLatin1Char(' ') + searchText).toLower();
}

bool MacBrowseItem::hasKnownType() const
{
    // A document without a type counts as known. The index keeps one answer per documentType, so
    // for a document this result must depend on nothing else.
    return kind_ != MacSearchResult::Kind::document || !documentType || richTextKinds().contains(documentType->toLower());
}

QString MacBrowseItem::displayTitle() const
{
    // Only spaces and tabs count as blank: a title of a line break is shown as it is.
    const bool blank = std::all_of(title.begin(), title.end(), [](QChar c) {
        return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
    });
    return blank ? kindWord() : title;
}

QString MacBrowseItem::kindWord() const
{
    switch (kind_) {
    case MacSearchResult::Kind::thread:
        return QStringLiteral("Thread");
    case MacSearchResult::Kind::memory:
        return QStringLiteral("Memory");
    case MacSearchResult::Kind::chat:
        return QStringLiteral("Chat");
    case MacSearchResult::Kind::task:
        return QStringLiteral("Task");
    case MacSearchResult::Kind::document:
        return mac_browse::kindLabel(documentType.value_or(QString()));
    case MacSearchResult::Kind::person:
        break;
    }
    return QStringLiteral("Person");
}

std::optional<QString> MacBrowseItem::statusLabel() const
{
    // The draft's own state goes before the packet's: a sent draft in an archived packet reads
    // "Sent".
    if (draftState == QStringLiteral("archived"))
        return QStringLiteral("Archived");
    if (draftState == QStringLiteral("sent") || draftState == QStringLiteral("sent_edited"))
        return QStringLiteral("Sent");
    if (isPacketArchived)
        return QStringLiteral("Archived");
    return std::nullopt;
}

LauncherAction MacBrowseItem::launcherAction() const
{
    using launcher_action::OpenTab;
    // A plan goes before the kind, so any item with a planTaskId opens the plan.
    if (planTaskId)
        return launcher_action::OpenPlan{*planTaskId, displayTitle()};
    switch (kind_) {
    case MacSearchResult::Kind::thread:
        return OpenTab{MacSection::read, itemId_, displayTitle()};
    case MacSearchResult::Kind::memory:
        return OpenTab{MacSection::memories, itemId_, displayTitle()};
    case MacSearchResult::Kind::chat:
        if (outputChat)
            return OpenTab{MacSection::write, outputChat->id,
                           outputChat->title.isEmpty() ? displayTitle() : outputChat->title};
        return OpenTab{MacSection::home, itemId_, displayTitle()};
    case MacSearchResult::Kind::task:
        return OpenTab{MacSection::tasks, itemId_, displayTitle()};
    case MacSearchResult::Kind::document:
        return OpenTab{MacSection::write, itemId_, displayTitle()};
    case MacSearchResult::Kind::person:
        break;
    }
    return OpenTab{MacSection::person, itemId_, displayTitle()};
}

} // namespace keldra
