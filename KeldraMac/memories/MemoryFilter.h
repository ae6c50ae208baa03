#pragma once

#include "api/models/MemoryItem.h"
#include "memories/MemoryCategory.h"

#include <QString>

#include <vector>

namespace keldra {

// The memories a list shows: those of the category, only favourites when asked, and, for a search
// text that is not blank, those whose title or snippet holds it, ignoring case and accents. The
// order is kept.
std::vector<MemoryItem> filteredMemories(const std::vector<MemoryItem>& memories, const MemoryCategory& category,
                                         bool showFavoritesOnly, const QString& searchText);

} // namespace keldra
