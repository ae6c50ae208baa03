#pragma once

#include <algorithm>
#include <utility>
#include <vector>

namespace keldra {

// The rows to draw after a change of a list: the new rows in their order, each marked false, with
// every old row that leaves (gone from the new list, and leaving by the predicate) kept where it
// stood and marked true, for it to fold away there.
template <typename Row, typename Key, typename Leaves>
std::vector<std::pair<Row, bool>> withLeavingRows(const std::vector<Row>& before, const std::vector<Row>& after,
                                                  Key key, Leaves leaves)
{
    std::vector<std::pair<Row, bool>> order;
    std::size_t next = 0;
    for (const Row& old : before) {
        const auto sameRow = [&](const Row& row) { return key(row) == key(old); };
        const auto found = std::find_if(after.begin(), after.end(), sameRow);
        if (found == after.end()) {
            if (leaves(old))
                order.emplace_back(old, true);
            continue;
        }
        for (const auto until = std::size_t(found - after.begin()); next <= until; ++next)
            order.emplace_back(after[next], false);
    }
    for (; next < after.size(); ++next)
        order.emplace_back(after[next], false);
    return order;
}

} // namespace keldra
