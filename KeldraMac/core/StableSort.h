#pragma once

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace keldra {

// A stable merge sort that stays well-defined for any comparator, even one that is not a strict
// weak order (std::sort and std::stable_sort are undefined then): it only ever compares two
// elements inside the range and takes the right one first exactly when before(right, left).
template <class T, class Before>
void stableMergeSort(std::vector<T>& items, Before before)
{
    const std::size_t count = items.size();
    if (count < 2)
        return;
    std::vector<T> buffer(count);
    std::vector<T>* from = &items;
    std::vector<T>* to = &buffer;
    for (std::size_t width = 1; width < count; width *= 2) {
        for (std::size_t start = 0; start < count; start += 2 * width) {
            const std::size_t middle = std::min(start + width, count);
            const std::size_t end = std::min(start + 2 * width, count);
            std::size_t left = start;
            std::size_t right = middle;
            std::size_t out = start;
            while (left < middle && right < end)
                (*to)[out++] = before((*from)[right], (*from)[left]) ? std::move((*from)[right++])
                                                                     : std::move((*from)[left++]);
            while (left < middle)
                (*to)[out++] = std::move((*from)[left++]);
            while (right < end)
                (*to)[out++] = std::move((*from)[right++]);
        }
        std::swap(from, to);
    }
    if (from != &items)
        items = std::move(*from);
}

} // namespace keldra
