#pragma once

#include <QHashFunctions>

#include <optional>
#include <type_traits>

namespace keldra {

// Feeds values into one running hash in a fixed order; an optional goes in as a presence flag (0 or
// 1) followed by its value, so an absent value and an empty one hash apart.
class HashFeed {
public:
    explicit HashFeed(size_t seed) : hash_(seed) {}

    template <typename T>
    HashFeed& add(const T& value)
    {
        if constexpr (std::is_enum_v<T>)
            hash_ = qHashMulti(hash_, static_cast<std::underlying_type_t<T>>(value));
        else
            hash_ = qHashMulti(hash_, value);
        return *this;
    }

    template <typename T>
    HashFeed& add(const std::optional<T>& value)
    {
        add(value.has_value() ? 1 : 0);
        if (value)
            add(*value);
        return *this;
    }

    size_t result() const { return hash_; }

private:
    size_t hash_;
};

} // namespace keldra
