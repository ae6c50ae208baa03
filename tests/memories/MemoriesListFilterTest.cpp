/*
 * Checks the memory list's filter as a plain function, with no widget made: each case gives a
 * category, a favourites switch and a search text, and expects the ids that remain in their given
 * order.
 */
#include "memories/views/MacMemoriesListView.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

TEST(MemoriesListFilterTest, CategoryFavouritesAndSearchNarrowInOrder)
{
    // A memory that leaves out isFavorite is no favourite. The accented Café in a and the plain
    // cafe in c are there so that a search which dropped accents would return both.
    const std::vector<MemoryItem> memories{
        {.id = "a", .type = MemoryType::meeting, .title = "Café planning", .snippet = "", .isFavorite = true},
        {.id = "b", .type = MemoryType::textNote, .title = "Groceries", .snippet = "Buy COFFEE beans"},
        {.id = "c", .type = MemoryType::meeting, .title = "Budget", .snippet = "cafe budget talk"},
        {.id = "d", .type = MemoryType::standup, .title = "Standup", .snippet = "blockers", .isFavorite = true},
    };
    struct Case {
        const char* name;
        MemoryCategory category;
        bool favoritesOnly;
        QString search;
        std::vector<QString> ids;
    };
    // Blanks around the search are dropped, so " BUDGET " finds c. In "all three" the category
    // leaves a and c, the favourites switch leaves a, and "café" matches its title.
    const Case cases[] = {
        {"everything", MemoryCategory::all(), false, QString(), {"a", "b", "c", "d"}},
        {"blank search filters nothing", MemoryCategory::all(), false, QStringLiteral(" \n "), {"a", "b", "c", "d"}},
        {"title or snippet, case ignored", MemoryCategory::all(), false, QStringLiteral(" BUDGET "), {"c"}},
        {"snippet found in capitals", MemoryCategory::all(), false, QStringLiteral(" CAFE "), {"c"}},
        {"accents count", MemoryCategory::all(), false, QStringLiteral("CAFÉ"), {"a"}},
        {"first letters in capitals", MemoryCategory::all(), false, QStringLiteral("COF"), {"b"}},
        {"category", MemoryCategory::ofType(MemoryType::meeting), false, QString(), {"a", "c"}},
        {"favourites", MemoryCategory::all(), true, QString(), {"a", "d"}},
        {"all three", MemoryCategory::ofType(MemoryType::meeting), true, QStringLiteral("café"), {"a"}},
        {"nothing matches", MemoryCategory::all(), false, QStringLiteral("zebra"), {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        std::vector<QString> ids;
        for (const MemoryItem& item : MacMemoriesListView::filteredMemories(memories, row.category, row.favoritesOnly, row.search))
            ids.push_back(item.id);
        EXPECT_EQ(ids, row.ids);
    }
}

} // namespace
} // namespace keldra
