/*
 * Makes the start tab and hashes tabs over the same six fields that equality compares, so equal
 * tabs get equal hashes.
 */
#include "app/MacTab.h"

#include "app/HashFeed.h"

namespace keldra {

MacTab MacTab::makeDefault()
{
    return MacTab{defaultId, MacSection::home, std::nullopt, QStringLiteral("Conversations"), MacViewHint::default_,
                  std::nullopt};
}

size_t qHash(const MacTab& tab, size_t seed) noexcept
{
    return HashFeed(seed)
        .add(tab.id)
        .add(tab.section)
        .add(tab.itemId)
        .add(tab.title)
        .add(tab.viewHint)
        .add(tab.initialMessage)
        .result();
}

} // namespace keldra
