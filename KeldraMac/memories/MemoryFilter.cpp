/*
 * Narrows a list of memories in one pass, copying those that pass the category, favourite and
 * search tests in turn.
 */
#include "memories/MemoryFilter.h"

#include "core/TextSearch.h"

namespace keldra {

std::vector<MemoryItem> filteredMemories(const std::vector<MemoryItem>& memories, const MemoryCategory& category,
                                         bool showFavoritesOnly, const QString& searchText)
{
    const TextSearch search(searchText);
    std::vector<MemoryItem> shown;
    for (const MemoryItem& memory : memories) {
        if (category.type && memory.type != *category.type)
            continue;
        if (showFavoritesOnly && !memory.isFavorite)
            continue;
        // Title and snippet are tested separately, so a search text cannot match across the two.
        if (!search.isBlank() && !search.matches(memory.title) && !search.matches(memory.snippet))
            continue;
        shown.push_back(memory);
    }
    return shown;
}

} // namespace keldra
