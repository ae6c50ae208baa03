#pragma once

#include <QString>

#include <optional>

namespace keldra {

// The identity of one home load: a new request or another active account starts a fresh load.
struct HomeLoad {
    int request = 0;
    std::optional<QString> account;

    bool operator==(const HomeLoad&) const = default;
};

} // namespace keldra
