#pragma once

#include <QString>

#include <optional>

namespace keldra {

// One pill of a filter set: its id is what choosing it writes into the active pill.
struct FilterPill {
    QString id;
    QString label;
    std::optional<QString> icon;

    bool operator==(const FilterPill&) const = default;
};

} // namespace keldra
