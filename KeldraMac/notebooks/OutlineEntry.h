#pragma once

#include <QString>

namespace keldra {

// One heading of a notebook.
struct OutlineEntry {
    // The cell that holds the heading.
    QString cellId;
    QString anchor;
    // 1 for a top-level heading.
    int level = 1;
    QString title;

    bool operator==(const OutlineEntry&) const = default;
};

} // namespace keldra
