#pragma once

#include <QString>

#include <concepts>

namespace keldra {

// Items of the multi-select lists: identified by their id, and able to say whether they are one of
// the user's favourites.
template <class Item>
concept MacMultiSelectable = requires(const Item& item) {
    { item.id } -> std::convertible_to<QString>;
    { item.isFavorite } -> std::convertible_to<bool>;
};

} // namespace keldra
