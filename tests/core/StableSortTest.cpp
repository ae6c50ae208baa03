/*
 * Compares the merge sort with the standard stable sort, then feeds it comparators that break the
 * rules of ordering and checks that no element is lost or doubled.
 */
#include "core/StableSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace keldra {
namespace {

TEST(StableSortTest, KeepsEqualElementsInOrderLikeTheStandardSort)
{
    std::mt19937 random(7);
    std::vector<std::pair<int, int>> items;
    // With 1000 items and 17 keys, many keys repeat. The second number is the original position,
    // which the comparator ignores but the final comparison sees, so swapped equals are noticed.
    for (int i = 0; i < 1000; ++i)
        items.emplace_back(int(random() % 17), i);
    std::vector<std::pair<int, int>> expected = items;
    const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
    std::stable_sort(expected.begin(), expected.end(), byKey);
    stableMergeSort(items, byKey);
    EXPECT_EQ(items, expected);
}

TEST(StableSortTest, StaysInsideTheRangeForAComparatorThatIsNoOrder)
{
    // Comparators that contradict themselves (always true, random, NaN-like) leave a permutation.
    std::mt19937 random(11);
    for (const int kind : {0, 1, 2}) {
        std::vector<int> items(257);
        for (int i = 0; i < int(items.size()); ++i)
            items[std::size_t(i)] = i;
        stableMergeSort(items, [&](int a, int b) {
            if (kind == 0)
                return true;
            if (kind == 1)
                return random() % 2 == 0;
            // Here 3 ties with both 1 and 2, yet 2 goes before 1, so ties do not carry over.
            return a % 3 == 0 ? false : a > b;
        });
        // The order is unspecified here, so the result is sorted properly and must then hold 0 to
        // 256 once each.
        std::sort(items.begin(), items.end());
        for (int i = 0; i < int(items.size()); ++i)
            ASSERT_EQ(items[std::size_t(i)], i);
    }
}

} // namespace
} // namespace keldra
