/*
 * Builds a history entry whose section and item, the two parts equality compares, have no setters,
 * while title, hint and tab stay editable.
 */
#include "app/MacNavEntry.h"

namespace keldra {

MacNavEntry::MacNavEntry(MacSection section, std::optional<QString> itemId, std::optional<QString> title,
                         std::optional<MacSection> destination, MacViewHint viewHint, std::optional<QString> tabId)
    : title(std::move(title))
    , destination(destination)
    , viewHint(viewHint)
    , tabId(std::move(tabId))
    , section_(section)
    , itemId_(std::move(itemId))
{
}

} // namespace keldra
