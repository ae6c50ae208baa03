#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <set>

namespace keldra {

// The blocks selected for copying, and the block a range extends from.
struct BlockSelection {
    std::set<QString> selected;
    std::optional<QString> anchor;

    // Selects the blocks from the anchor to the target, both included, in either direction, and
    // keeps the anchor; either id missing from the order leaves the selection as it was.
    void select(const QString& from, const QString& to, const QStringList& order);

    bool operator==(const BlockSelection&) const = default;
};

} // namespace keldra
