#pragma once

#include <QSet>
#include <QString>

namespace keldra {

// Which sections of a screen are folded. A section whose identifier is not in the set is open.
// Kept as view state of its screen only, never stored.
struct SectionFolds {
    QSet<QString> collapsed;

    bool isOpen(const QString& identifier) const { return !collapsed.contains(identifier); }
    void toggle(const QString& identifier)
    {
        if (!collapsed.remove(identifier))
            collapsed.insert(identifier);
    }
};

} // namespace keldra
